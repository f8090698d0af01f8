#version 450
// Lets uniform blocks take the std430 layout (the device enables it as uniformBufferStandardLayout).
#extension GL_EXT_scalar_block_layout : require
// Fills the rectangle of the bytes of index 0 of the storage image of index 0 with x, y and the bytes' colour.
layout(local_size_x = 8, local_size_y = 8) in;
layout(std430, binding = 0) uniform Fill
{
    ivec2 origin;
    ivec2 size;
    vec2 blueAlpha;
};
// No format: a BGRA8 image has none in GLSL.
layout(binding = 4) writeonly uniform image2D target;

void main()
{
    ivec2 at = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(at, size))) {
        return;
    }
    ivec2 pixel = origin + at;
    imageStore(target, pixel, vec4(float(pixel.x) / 255.0, float(pixel.y) / 255.0, blueAlpha));
}
