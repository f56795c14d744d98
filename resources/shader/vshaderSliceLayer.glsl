#version 120

// One slice layer: its image on a rectangle, or its polygons in a flat colour.

attribute vec3 a_position;
attribute vec2 a_texcoord;

uniform mat4 projection;
uniform mat4 modelView;

varying vec2 v_texcoord;

void main()
{
    gl_Position = projection * modelView * vec4(a_position, 1.0);
    v_texcoord = a_texcoord;
}
