#version 450
// One premultiplied colour from the fragment bytes of index 1, so that a shift in the bindings shows.
layout(std430, binding = 5) readonly buffer Colour
{
    vec4 colour;
};
layout(location = 0) in vec2 coordinate;
layout(location = 0) out vec4 result;

void main()
{
    result = colour;
}
