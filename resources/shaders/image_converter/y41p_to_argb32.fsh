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
    int y = vz_row(size);
    // Eight pixels in three texels: U0 Y0 V0 Y1, U4 Y2 V4 Y3, Y4 Y5 Y6 Y7.
    int p = x % 8;
    int first = 3 * (x / 8);
    int uvOffset = p / 4;
    int yOffset = min(p / 2, 1);
    int packShare = 1 + uvOffset * yOffset;
    int base = 2 * packShare;
    int multiplier = 2 / packShare;
    vec4 uvTexel = texelFetch(inputTexture1, ivec2(first + uvOffset, y), 0);
    vec4 yTexel = texelFetch(inputTexture1, ivec2(first + uvOffset + yOffset, y), 0);
    float luma = yTexel[1 - uvOffset + (p % base) * multiplier];
    _gl_FragColor = vec4(vz_fullRange(luma, uvTexel[0], uvTexel[2]), 1.0);
}
