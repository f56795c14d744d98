#version 330

// G-buffer fill: eye-space position and normal for the later passes, and the scene-frame
// position and normal for the clip test and the down-face marking.

in vec3 a_position;
in vec3 a_normal;

uniform mat4 proj;
uniform mat4 view;
uniform mat4 model;
uniform mat4 notraymodel;

out vec3 v_eyePosition;
out vec3 v_eyeNormal;
out vec3 v_scenePosition;
out vec3 v_sceneNormal;

void main()
{
    vec4 position = vec4(a_position, 1.0);
    vec4 eyePosition = view * model * position;
    gl_Position = proj * eyePosition;
    v_eyePosition = eyePosition.xyz;
    v_eyeNormal = mat3(view * model) * a_normal;
    v_scenePosition = (notraymodel * position).xyz;
    v_sceneNormal = mat3(notraymodel) * a_normal;
}
