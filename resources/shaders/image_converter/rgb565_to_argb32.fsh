#version __VERSION__

in vec2 texturePositionVarying;
out vec4 _gl_FragColor;
uniform sampler2D inputTexture1;

// Byte-valued inputs are uploaded as normalised 8-bit components; this gives the bytes back exactly.
uvec4 vz_bytes(vec4 texel)
{
    return uvec4(texel * 255.0 + 0.5);
}

void main()
{
    uvec4 t = vz_bytes(texture(inputTexture1, texturePositionVarying));
    float r = float(t.r & 0x1Fu) / 31.0;
    float g = float(((t.r >> 5u) & 0x7u) + ((t.g & 0x7u) << 3u)) / 63.0;
    float b = float((t.g & 0xF8u) >> 3u) / 31.0;
    _gl_FragColor = vec4(r, g, b, 1.0);
}
