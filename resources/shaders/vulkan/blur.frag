#version 450
// Lets uniform blocks take the std430 layout (the device enables it as uniformBufferStandardLayout).
#extension GL_EXT_scalar_block_layout : require

// Copies the source frame and box-blurs its regions, the same bytes as the software blur gives for a picture in
// main memory. Each region is blurred from the source alone; where regions overlap, the last one listed wins. A
// pixel of a region becomes the average of the pixels round it within the radius that lie inside the region, apart
// from the region's first column and first row, which no pixel counts (as the software blur's running sums have
// it). The averages are of premultiplied bytes, truncated.

struct BlurRegion
{
    // left, top, right, bottom in frame pixels, inclusive
    ivec4 bounds;
    // x: the radius, at least 1 and cut to what the region holds
    ivec4 parameters;
};

layout(set = 0, binding = 12) uniform sampler2D source;
// As many regions as a uniform block of 16 KiB, the least every device holds, takes after the header; the painter
// draws more in several batches.
#define MAX_REGIONS 511
layout(std430, set = 0, binding = 4) uniform Regions
{
    // x: how many regions follow; y: 1 when an earlier batch has drawn the frame, so that a pixel outside this
    // batch's regions is left as it is
    ivec4 header;
    BlurRegion regions[MAX_REGIONS];
};

layout(location = 0) out vec4 fragmentColor;

uvec4 bytesAt(ivec2 pixel)
{
    return uvec4(round(texelFetch(source, pixel, 0) * 255.0));
}

void main()
{
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    int chosen = -1;
    for (int i = header.x - 1; i >= 0; --i) {
        ivec4 b = regions[i].bounds;
        if (pixel.x >= b.x && pixel.x <= b.z && pixel.y >= b.y && pixel.y <= b.w) {
            chosen = i;
            break;
        }
    }
    if (chosen < 0) {
        if (header.y != 0) {
            discard;
        }
        fragmentColor = texelFetch(source, pixel, 0);
        return;
    }

    ivec4 b = regions[chosen].bounds;
    int radius = regions[chosen].parameters.x;
    ivec2 size = b.zw - b.xy + ivec2(1);
    ivec2 local = pixel - b.xy;
    ivec2 low = max(local - ivec2(radius), ivec2(1));
    ivec2 high = min(local + ivec2(radius), size - ivec2(1));

    uvec4 sum = uvec4(0);
    for (int y = low.y; y <= high.y; ++y)
        for (int x = low.x; x <= high.x; ++x)
            sum += bytesAt(b.xy + ivec2(x, y));
    int area = (high.x - low.x + 1) * (high.y - low.y + 1);
    vec4 average = floor(vec4(sum) * (1.0 / float(area)));
    fragmentColor = average / 255.0;
}
