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

void main()
{
    vec4 t = texture(inputTexture1, texturePositionVarying);
    int odd = vz_column() % 2;
    _gl_FragColor = vec4(vz_fullRange(t[2 * odd], t[3], t[1]), 1.0);
}
