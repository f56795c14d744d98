#version 330

// A decal box: the unit cube scaled by decalSize, placed in the world by invDecalVP and
// drawn onto the screen through projView.

in vec3 a_position;

uniform mat4 invDecalVP;
uniform mat4 projView;
uniform float decalSize;

void main()
{
    vec4 world = invDecalVP * vec4(a_position * decalSize, 1.0);
    gl_Position = projView * world;
}
