#version __VERSION__

in vec2 texturePositionVarying;
out vec4 _gl_FragColor;
uniform sampler2D inputTexture1;
uniform sampler2D inputTexture2;
uniform sampler2D inputTexture3;

// BT.601 full range: no black-level offset, chroma centred on one half.
vec3 vz_fullRange(float y, float u, float v)
{
    float du = u - 0.5;
    float dv = v - 0.5;
    return vec3(y + 1.403 * dv, y - 0.344 * du - 0.714 * dv, y + 1.770 * du);
}

void main()
{
    float y = texture(inputTexture1, texturePositionVarying).r;
    float u = texture(inputTexture2, texturePositionVarying).r;
    float v = texture(inputTexture3, texturePositionVarying).r;
    _gl_FragColor = vec4(vz_fullRange(y, u, v), 1.0);
}
