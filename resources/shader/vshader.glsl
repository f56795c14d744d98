#version 120
// Lines and flat parts of the view: the tray, the selection box, the indicators.
attribute vec3 a_position;
uniform mat4 modelView;
uniform mat4 projection;

void main()
{
    gl_Position = projection * modelView * vec4(a_position, 1.0);
}
