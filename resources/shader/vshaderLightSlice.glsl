#version 120

// Lighting pass of the slice preview: models cut by one plane in tray space.

attribute vec3 a_position;
attribute vec3 a_normal;

uniform mat4 projection;
uniform mat4 modelView;
uniform mat4 notraymodel;
uniform vec4 u_clipPlane;

varying vec3 v_eyePosition;
varying vec3 v_eyeNormal;
varying float v_clipDistance;

void main()
{
    vec4 position = vec4(a_position, 1.0);
    vec4 eyePosition = modelView * position;
    gl_Position = projection * eyePosition;
    gl_ClipVertex = eyePosition;
    v_eyePosition = eyePosition.xyz;
    v_eyeNormal = mat3(modelView) * a_normal;
    vec4 trayPosition = notraymodel * position;
    v_clipDistance = dot(trayPosition.xyz, u_clipPlane.xyz) + u_clipPlane.w;
}
