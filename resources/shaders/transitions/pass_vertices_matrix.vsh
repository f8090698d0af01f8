#version __VERSION__

in vec2 vertexPositionAttr;
in vec2 texturePositionAttr;

uniform mat4 matrix;

out vec2 texturePositionVarying;

void main()
{
    texturePositionVarying = texturePositionAttr;
    gl_Position = matrix * vec4(vertexPositionAttr, 0.0, 1.0);
}
