#version 120
// Back faces come out transparent black: a probe that sees one starts inside the model.
varying vec4 v_color;

void main()
{
    gl_FragColor = gl_FrontFacing ? v_color : vec4(0.0, 0.0, 0.0, 0.0);
}
