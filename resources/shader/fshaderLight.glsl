#version 120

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
uniform Material backMaterial;
uniform Light light;
uniform vec3 viewPos;
uniform bool labelSupportArea;

// Half the build width (x) and depth (y), and the build height (z), in millimetres.
uniform float x;
uniform float y;
uniform int z;
uniform vec3 beyondcolor;
uniform vec3 beyondWithNoSelectColor;
uniform bool select;
uniform vec4 clipcolorplane;
// Set for a model mirrored in an odd number of axes: the mirror turned its winding over, so
// its outside reaches this shader as back faces while its normals still point out.
uniform bool mirror;

varying vec3 v_eyePosition;
varying vec3 v_eyeNormal;
varying vec3 v_trayPosition;
varying vec3 v_trayNormal;
varying float v_picked;
varying float v_upClipDistance;
varying float v_downClipDistance;

void main()
{
    if (v_upClipDistance < 0.0 || v_downClipDistance < 0.0)
        discard;

    vec3 P = v_trayPosition;
    vec3 ambient = material.ambient;
    vec3 diffuse = material.diffuse;
    vec3 specular = material.specular;

    if (any(greaterThan(abs(clipcolorplane), vec4(0.000001)))
        && dot(clipcolorplane.xyz, P) > clipcolorplane.w)
        ambient = vec3(1.0, 0.0, 0.0);

    bool outside = false;
    vec3 N = normalize(v_eyeNormal);
    if (gl_FrontFacing != mirror) {
        if (P.z < 0.0 || P.z > float(z) || P.x > x || P.x < -x || P.y > y || P.y < -y) {
            vec3 beyond = select ? beyondcolor : beyondWithNoSelectColor;
            ambient = beyond;
            diffuse = beyond;
            specular = beyond;
            outside = true;
        }
        // What touches the tray.
        if (P.z >= -0.00001 && P.z < 0.005) {
            ambient = vec3(0.0, 1.0, 0.0);
            diffuse = vec3(0.0, 1.0, 0.0);
            specular = vec3(0.0, 1.0, 0.0);
        }
    } else {
        ambient = backMaterial.ambient;
        diffuse = backMaterial.diffuse;
        N = -N;
    }

    if (v_picked > 0.0)
        ambient = vec3(1.0, 0.0, 0.0);

    // Phong with the viewer at the eye-space origin.
    vec3 L = normalize(light.position - v_eyePosition);
    vec3 V = normalize(-v_eyePosition);
    vec3 R = reflect(-L, N);
    float facing = max(dot(V, R), 0.0);
    // pow(0, 0) is undefined; a surface facing away has no highlight anyway.
    float highlight = facing > 0.0 ? pow(facing, material.shininess) : 0.0;
    vec3 colour = light.ambient * ambient
                  + light.diffuse * max(dot(N, L), 0.0) * diffuse
                  + light.specular * highlight * specular;

    // Overhangs that need support, shaded by how steeply they face down.
    vec3 base = material.ambient;
    bool grey = base.r == base.g && base.g == base.b;
    if (labelSupportArea && !outside && !grey) {
        float d = dot(normalize(v_trayNormal), vec3(0.0, 0.0, -1.0));
        if (d > 0.5) {
            if (d > 0.98)
                colour = vec3(0.0, 0.0, 0.7);
            else if (d > 0.94)
                colour = vec3(0.0, 0.0, 0.85);
            else
                colour = vec3(0.0, (0.94 - d) * 1.66, 1.0);
        }
    }

    gl_FragColor = vec4(colour, material.transparent);
}
