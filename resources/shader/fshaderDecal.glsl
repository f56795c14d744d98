#version 330

// Rebuilds the scene point under the fragment from the depth texture and shows the decal
// texel there, blended out towards the decal's rim.

uniform sampler2D depth;
uniform sampler2D decal;
uniform sampler2D albedo2D;
uniform mat4 invProjView;
uniform mat4 decalVP;
uniform vec2 aspectRatio;
uniform float decalSize;

out vec4 fragColor;

void main()
{
    vec2 screen = gl_FragCoord.xy / vec2(textureSize(depth, 0));
    float z = texture(depth, screen).r * 2.0 - 1.0;
    vec4 world = invProjView * vec4(screen * 2.0 - 1.0, z, 1.0);
    world /= world.w;

    vec4 local = decalVP * world;
    vec3 p = local.xyz / decalSize / local.w;
    p.xy *= aspectRatio;
    if (p.x < -0.5 || p.x > 0.5 || p.y < -0.5 || p.y > 0.5 || p.z < -0.005 || p.z > 0.5)
        discard;

    vec4 base = texture(albedo2D, screen);
    float dist = length(p);
    if (dist >= 0.5) {
        fragColor = base;
        return;
    }
    vec4 d = texture(decal, p.xy * 0.5 + 0.5);
    float factor = smoothstep(0.0, 0.5, dist);
    fragColor = mix(vec4(d.r, d.g, d.b, d.b), base, factor);
}
