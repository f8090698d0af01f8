#version 450
// Lets uniform blocks take the std430 layout (the device enables it as uniformBufferStandardLayout).
#extension GL_EXT_scalar_block_layout : require

// One pass of the mask's growing (DILATION=1) or shrinking (DILATION=0), across (HORIZONTAL=1) or down: each pixel
// takes the largest or smallest of the source read 2 * radius + 1 times, 0.2 texel apart, around its centre, with
// linear filtering and 0 outside the source.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(std430, binding = 0) uniform MorphologyParams
{
    int radius;
} params;

layout(binding = 4, r8) readonly uniform image2D source;
layout(binding = 5, r8) writeonly uniform image2D target;

float texelOrZero(ivec2 at, ivec2 size)
{
    if (any(lessThan(at, ivec2(0))) || any(greaterThanEqual(at, size)))
        return 0.0;
    return imageLoad(source, at).r;
}

float sampleSource(vec2 uv, ivec2 size)
{
    vec2 texel = clamp(uv * vec2(size) - 0.5, vec2(-2.0), vec2(size) + 2.0);
    vec2 first = floor(texel);
    vec2 weight = texel - first;
    ivec2 at = ivec2(first);
    float top = mix(texelOrZero(at, size), texelOrZero(at + ivec2(1, 0), size), weight.x);
    float bottom = mix(texelOrZero(at + ivec2(0, 1), size), texelOrZero(at + ivec2(1, 1), size), weight.x);
    return mix(top, bottom, weight.y);
}

void main()
{
    ivec2 gid = ivec2(gl_GlobalInvocationID.xy);
    ivec2 size = imageSize(source);
    if (gid.x >= size.x || gid.y >= size.y)
        return;

#if HORIZONTAL
    vec2 step = vec2(0.2 / float(max(size.x - 1, 1)), 0.0);
#else
    vec2 step = vec2(0.0, 0.2 / float(max(size.y - 1, 1)));
#endif
    vec2 start = (vec2(gid) + 0.5) / vec2(size);
#if DILATION
    float result = 0.0;
#else
    float result = 1.0;
#endif
    for (int i = -params.radius; i <= params.radius; ++i) {
        float value = sampleSource(start + step * float(i), size);
#if DILATION
        result = max(result, value);
#else
        result = min(result, value);
#endif
    }
    imageStore(target, gid, vec4(result, 0.0, 0.0, 0.0));
}
