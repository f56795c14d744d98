#version 330

struct Material {
    vec3 ambient;
    vec3 diffuse;
    vec3 specular;
    float shininess;
    float transparent;
};

struct Light {
    vec3 position;
    vec3 ambient;
    vec3 diffuse;
    vec3 specular;
};

uniform Material material;
uniform Light light;
uniform bool markDownFace;
uniform bool canClip;
uniform vec4 mUserClipUpP;
uniform vec4 mUserClipDownP;

in vec3 v_eyePosition;
in vec3 v_eyeNormal;
in vec3 v_scenePosition;
in vec3 v_sceneNormal;

layout(location = 0) out vec4 albedo;
layout(location = 1) out vec4 eyePosition;
layout(location = 2) out vec4 eyeNormal;

void main()
{
    vec3 P = v_scenePosition;
    if (canClip && (dot(P, mUserClipDownP.xyz) + mUserClipDownP.w < 0.0
                    || dot(P, mUserClipUpP.xyz) + mUserClipUpP.w > 0.005))
        discard;

    vec3 N = normalize(v_eyeNormal);
    vec3 L = normalize(vec3(1.0, 1.0, 1.0));
    vec3 V = normalize(-v_eyePosition);
    vec3 R = reflect(-L, N);
    float facing = max(dot(V, R), 0.0);
    float highlight = facing > 0.0 ? pow(facing, material.shininess) : 0.0;
    vec3 colour = light.ambient * material.ambient
                  + light.diffuse * max(dot(N, L), 0.0) * material.diffuse
                  + light.specular * highlight * material.specular;
    albedo = vec4(colour, material.transparent);
    if (markDownFace && dot(normalize(v_sceneNormal), vec3(0.0, 0.0, -1.0)) > 0.5)
        albedo = vec4(0.83, 0.23, 0.23, 0.1);

    eyePosition = vec4(v_eyePosition, 1.0);
    eyeNormal = vec4(N, 0.0);
}
