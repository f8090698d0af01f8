#version 450
// Lets uniform blocks take the std430 layout (the device enables it as uniformBufferStandardLayout).
#extension GL_EXT_scalar_block_layout : require
#extension GL_GOOGLE_include_directive : require

#include "engine_common.glsl"

layout(local_size_x = 8, local_size_y = 8) in;

// Bytes 0: the colour, red, green, blue, alpha from 0 to 1.
layout(std430, set = 0, binding = 0) uniform ClearColor
{
    vec4 color;
};
layout(set = 0, binding = 4, rgba8) uniform writeonly image2D target;

void main()
{
    ivec2 position = ivec2(gl_GlobalInvocationID.xy);
    if (!insideImage(position, imageSize(target))) {
        return;
    }
#ifdef FIXED_RED
    imageStore(target, position, vec4(1.0, 0.0, 0.0, 1.0));
#else
    imageStore(target, position, color);
#endif
}
