#version __VERSION__

in vec2 texturePositionVarying;
out vec4 _gl_FragColor;
uniform sampler2D inputTexture1;

// BT.709 limited range: the luma and chroma offsets are folded into the constants.
vec3 vz_bt709(float y, float u, float v)
{
    return vec3(1.16414 * y - 0.0011 * u + 1.7923 * v - 0.9726,
                1.16390 * y - 0.2131 * u - 0.5342 * v + 0.3018,
                1.16660 * y + 2.1131 * u - 0.0001 * v - 1.1342);
}

int vz_column()
{
    return int(floor(gl_FragCoord.x));
}

void main()
{
    vec4 t = texture(inputTexture1, texturePositionVarying);
    int odd = vz_column() % 2;
    _gl_FragColor = vec4(vz_bt709(t[1 + 2 * odd], t[0], t[2]), 1.0);
}
