#version __VERSION__

in vec2 vertexPositionAttr;
in vec2 texturePositionAttr;

out vec2 texturePositionVarying;

void main()
{
    texturePositionVarying = texturePositionAttr;
    gl_Position = vec4(vertexPositionAttr, 0.0, 1.0);
}
