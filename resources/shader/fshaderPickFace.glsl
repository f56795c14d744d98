#version 120
varying vec4 v_color;
varying float v_upClipDistance;
varying float v_downClipDistance;

void main()
{
    if (v_upClipDistance < 0.0 || v_downClipDistance < 0.0)
        discard;
    gl_FragColor = v_color;
}
