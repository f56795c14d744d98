#version 120

uniform bool isImage;
uniform vec4 color;
uniform sampler2D texture;

varying vec2 v_texcoord;

void main()
{
    if (!isImage) {
        gl_FragColor = color;
        return;
    }
    // Dark texels are empty; fully lit ones nearly opaque, grey edges fainter.
    float r = texture2D(texture, v_texcoord).r;
    if (r < 0.1)
        discard;
    if (r == 1.0)
        gl_FragColor = vec4(color.rgb, 0.95);
    else
        gl_FragColor = vec4(color.rgb, 0.8 * r);
}
