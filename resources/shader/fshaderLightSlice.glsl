#version 120

struct Material {
    vec3 ambient;
    vec3 diffuse;
    vec3 specular;
    float shininess;
};

struct Light {
    vec3 position;
    vec3 ambient;
    vec3 diffuse;
    vec3 specular;
};

uniform Material frontMaterial;
uniform Material backMaterial;
uniform Light light;
uniform vec3 viewPos;
// Set for a model mirrored in an odd number of axes, whose winding the mirror turned over:
// its outside then faces the viewer as back faces.
uniform bool mirror;

varying vec3 v_eyePosition;
varying vec3 v_eyeNormal;
varying float v_clipDistance;

void main()
{
    if (v_clipDistance < 0.0)
        discard;

    bool outer = gl_FrontFacing != mirror;
    vec3 N = normalize(v_eyeNormal);
    vec3 ambient = frontMaterial.ambient;
    vec3 diffuse = frontMaterial.diffuse;
    vec3 specular = frontMaterial.specular;
    float shininess = frontMaterial.shininess;
    if (!outer) {
        ambient = backMaterial.ambient;
        diffuse = backMaterial.diffuse;
        specular = backMaterial.specular;
        shininess = backMaterial.shininess;
    }
    if (!gl_FrontFacing)
        N = -N;
    if (mirror)
        N = -N;

    vec3 L = normalize(light.position - v_eyePosition);
    vec3 V = normalize(-v_eyePosition);
    vec3 R = reflect(-L, N);
    float facing = max(dot(V, R), 0.0);
    float highlight = facing > 0.0 ? pow(facing, shininess) : 0.0;
    vec3 colour = light.ambient * ambient
                  + light.diffuse * max(dot(N, L), 0.0) * diffuse
                  + light.specular * highlight * specular;
    gl_FragColor = vec4(colour, 1.0);
}
