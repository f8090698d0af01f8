#version 450
// Lets uniform blocks take the std430 layout (the device enables it as uniformBufferStandardLayout).
#extension GL_EXT_scalar_block_layout : require
// One premultiplied colour from the fragment bytes of index 1, so that a shift in the bindings shows.
layout(std430, binding = 5) uniform Colour
{
    vec4 colour;
};
layout(location = 0) in vec2 coordinate;
layout(location = 0) out vec4 result;

void main()
{
    result = colour;
}
