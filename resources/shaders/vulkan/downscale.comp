#version 450
// Lets uniform blocks take the std430 layout (the device enables it as uniformBufferStandardLayout).
#extension GL_EXT_scalar_block_layout : require

// Area interpolation: each target pixel is the mean of the source area it covers, the source pixels cut by the
// area's edges weighted by the part of them it covers. The source area comes as an R8G8B8A8 copy of its BGRA8
// bytes whose texel (0, 0) is the source pixel srcOffset; the target is BGRA8, written without a declared format.
// The sums are kept in 32-bit floats: in half precision a 4 x 4 sum of bright pixels already loses a few levels.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(std430, binding = 0) uniform DownscaleParams
{
    uvec2 srcOffset;
    vec2 scales;
    float invArea;
} params;

layout(binding = 4, rgba8) readonly uniform image2D source;
layout(binding = 5) writeonly uniform image2D target;

// The source pixel at (x, y), coordinates truncated, kept inside the area (an edge read outside it has no weight).
vec4 sourceAt(float x, float y)
{
    ivec2 last = imageSize(source) - ivec2(1);
    ivec2 at = ivec2(uvec2(vec2(x, y))) - ivec2(params.srcOffset);
    return imageLoad(source, clamp(at, ivec2(0), last));
}

vec4 rowSum(float y, vec2 topLeft, vec2 bottomRight, uint startX, uint endX, float lFrac, float rFrac)
{
    vec4 sum = sourceAt(topLeft.x, y) * lFrac;
    for (uint i = startX; i < endX; ++i)
        sum += sourceAt(float(i), y);
    return sum + sourceAt(bottomRight.x, y) * rFrac;
}

void main()
{
    ivec2 gid = ivec2(gl_GlobalInvocationID.xy);
    ivec2 size = imageSize(target);
    if (gid.x >= size.x || gid.y >= size.y)
        return;

    vec2 topLeft = vec2(gid) * params.scales + vec2(params.srcOffset);
    vec2 bottomRight = topLeft + params.scales;
    uvec2 loopStart = uvec2(ceil(topLeft));
    uvec2 loopEnd = uvec2(bottomRight);
    float lFrac = max(float(loopStart.x) - topLeft.x, 0.0);
    float rFrac = max(bottomRight.x - float(loopEnd.x), 0.0);
    float tFrac = max(float(loopStart.y) - topLeft.y, 0.0);
    float bFrac = max(bottomRight.y - float(loopEnd.y), 0.0);

    vec4 sum = rowSum(topLeft.y, topLeft, bottomRight, loopStart.x, loopEnd.x, lFrac, rFrac) * tFrac;
    for (uint r = loopStart.y; r < loopEnd.y; ++r)
        sum += rowSum(float(r), topLeft, bottomRight, loopStart.x, loopEnd.x, lFrac, rFrac);
    sum += rowSum(bottomRight.y, topLeft, bottomRight, loopStart.x, loopEnd.x, lFrac, rFrac) * bFrac;

    vec4 mean = sum * params.invArea;
    // The copy holds blue, green, red, alpha as red, green, blue, alpha.
    imageStore(target, gid, vec4(mean.b, mean.g, mean.r, mean.a));
}
