#version __VERSION__

// Fixed locations: the painter's vertex array is built once, for every program it draws with.
layout(location = 0) in vec2 vertexPositionAttr;
layout(location = 1) in vec2 texturePositionAttr;

out vec2 texturePositionVarying;

void main()
{
    texturePositionVarying = texturePositionAttr;
    gl_Position = vec4(vertexPositionAttr, 0.0, 1.0);
}
