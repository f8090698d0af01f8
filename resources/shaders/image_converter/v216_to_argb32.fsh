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

int vz_column()
{
    return int(floor(gl_FragCoord.x));
}

int vz_row(ivec2 size)
{
    return clamp(int(floor(texturePositionVarying.y * float(size.y))), 0, size.y - 1);
}

void main()
{
    ivec2 size = textureSize(inputTexture1, 0);
    int x = vz_column();
    int odd = x % 2;
    int y = vz_row(size);
    uvec4 own = vz_bytes(texelFetch(inputTexture1, ivec2(x, y), 0));
    uvec4 first = vz_bytes(texelFetch(inputTexture1, ivec2(x - odd, y), 0));
    // The last pixel of an odd width has no partner to the right: its own pair's texel stands in.
    uvec4 second = vz_bytes(texelFetch(inputTexture1, ivec2(min(x - odd + 1, size.x - 1), y), 0));
    float luma = float(own[2] + (own[3] << 8u)) / 65535.0;
    float u = float(first[0] + (first[1] << 8u)) / 65535.0;
    float v = float(second[0] + (second[1] << 8u)) / 65535.0;
    _gl_FragColor = vec4(vz_fullRange(luma, u, v), 1.0);
}
