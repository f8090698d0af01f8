#version __VERSION__

in vec2 texturePositionVarying;
out vec4 _gl_FragColor;
uniform sampler2D inputTexture1;

void main()
{
    _gl_FragColor = vec4(texture(inputTexture1, texturePositionVarying).bgr, 1.0);
}
