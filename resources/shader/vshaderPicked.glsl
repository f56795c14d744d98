#version 120
// Support picking: every fragment of a piece in its id colour.
attribute vec3 a_position;
uniform mat4 modelView;
uniform mat4 projection;

void main()
{
    gl_Position = projection * modelView * vec4(a_position, 1.0);
}
