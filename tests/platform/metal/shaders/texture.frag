#version 450
// The fragment texture of index 1 at the vertex's coordinate.
layout(binding = 13) uniform sampler2D picture;
layout(location = 0) in vec2 coordinate;
layout(location = 0) out vec4 result;

void main()
{
    result = texture(picture, coordinate);
}
