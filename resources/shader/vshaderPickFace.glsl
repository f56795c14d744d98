#version 120
// Triangle picking: the mesh's per-triangle pick colour. A placed model is also cut by the
// scene's clip planes, measured in tray space ("notraymodel") as the lighting pass does;
// passes that set no planes leave them zero, which cuts nothing.
attribute vec3 a_position;
attribute vec4 a_color;
uniform mat4 modelView;
uniform mat4 projection;
uniform mat4 notraymodel;
uniform vec4 u_clipPlane;
uniform vec4 d_clipPlane;
varying vec4 v_color;
varying float v_upClipDistance;
varying float v_downClipDistance;

void main()
{
    vec4 position = vec4(a_position, 1.0);
    v_color = a_color;
    gl_Position = projection * modelView * position;
    vec3 trayPosition = (notraymodel * position).xyz;
    v_upClipDistance = dot(trayPosition, u_clipPlane.xyz) + u_clipPlane.w;
    v_downClipDistance = dot(trayPosition, d_clipPlane.xyz) + d_clipPlane.w;
}
