#version 120

// Lighting pass of the placed models: lit in eye space, tested against the build volume
// and the clip planes in tray space (the model's own placement, "notraymodel").

attribute vec3 a_position;
attribute vec3 a_normal;
attribute vec2 a_picked;

uniform mat4 projection;
uniform mat4 modelView;
uniform mat4 notraymodel;
uniform vec4 u_clipPlane;
uniform vec4 d_clipPlane;

varying vec3 v_eyePosition;
varying vec3 v_eyeNormal;
varying vec3 v_trayPosition;
varying vec3 v_trayNormal;
varying float v_picked;
varying float v_upClipDistance;
varying float v_downClipDistance;

void main()
{
    vec4 position = vec4(a_position, 1.0);
    vec4 eyePosition = modelView * position;
    gl_Position = projection * eyePosition;
    gl_ClipVertex = eyePosition;

    v_eyePosition = eyePosition.xyz;
    v_eyeNormal = mat3(modelView) * a_normal;

    vec4 trayPosition = notraymodel * position;
    v_trayPosition = trayPosition.xyz;
    v_trayNormal = mat3(notraymodel) * a_normal;

    v_picked = a_picked.x;
    // A plane of four zeros gives 0 everywhere and so cuts nothing.
    v_upClipDistance = dot(trayPosition.xyz, u_clipPlane.xyz) + u_clipPlane.w;
    v_downClipDistance = dot(trayPosition.xyz, d_clipPlane.xyz) + d_clipPlane.w;
}
