#version __VERSION__

in vec2 texturePositionVarying;
out vec4 _gl_FragColor;
uniform sampler2D inputTexture1;

// BT.601 full range: no black-level offset, chroma centred on one half.
vec3 vz_fullRange(float y, float u, float v)
{
    float du = u - 0.5;
    float dv = v - 0.5;
    return vec3(y + 1.403 * dv, y - 0.344 * du - 0.714 * dv, y + 1.770 * du);
}

// Byte-valued inputs are uploaded as normalised 8-bit components; this gives the bytes back exactly.
uvec4 vz_bytes(vec4 texel)
{
    return uvec4(texel * 255.0 + 0.5);
}

void main()
{
    uvec4 t = vz_bytes(texture(inputTexture1, texturePositionVarying));
    float u = float(((t[0] & 0xFCu) >> 2u) + ((t[1] & 0xFu) << 6u)) / 1023.0;
    float y = float(((t[1] & 0xF0u) >> 4u) + ((t[2] & 0x3Fu) << 4u)) / 1023.0;
    float v = float(((t[2] & 0xC0u) >> 6u) + (t[3] << 2u)) / 1023.0;
    _gl_FragColor = vec4(vz_fullRange(y, u, v), 1.0);
}
