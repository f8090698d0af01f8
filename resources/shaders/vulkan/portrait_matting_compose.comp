#version 450
// Lets uniform blocks take the std430 layout (the device enables it as uniformBufferStandardLayout).
#extension GL_EXT_scalar_block_layout : require

// The person over the background: alpha is the mask stretched over the frame's region (linear filtering, 0
// outside, so 0 outside the region) sharpened by smoothstep four times, and each output pixel the mix of the
// background (read the same way, scaled over the output; with REPEAT_BACKGROUND_EDGES its edge pixels repeated
// outside it instead) and the frame's pixel by it. The background and the frame come as R8G8B8A8 images holding
// BGRA8 bytes; the output is BGRA8, written without a declared format.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(std430, binding = 0) uniform MixTextureParams
{
    vec2 matteOffsetUV;
    vec2 matteScaleUV;
    vec2 bgOffsetUV;
    vec2 bgScaleUV;
} params;

layout(binding = 4, rgba8) readonly uniform image2D background;
layout(binding = 5, r8) readonly uniform image2D mask;
layout(binding = 6, rgba8) readonly uniform image2D frame;
layout(binding = 7) writeonly uniform image2D target;

struct Tap
{
    ivec2 first;
    vec2 weight;
};

Tap linearTap(vec2 uv, ivec2 size)
{
    vec2 texel = clamp(uv * vec2(size) - 0.5, vec2(-2.0), vec2(size) + 2.0);
    vec2 first = floor(texel);
    Tap tap;
    tap.first = ivec2(first);
    tap.weight = texel - first;
    return tap;
}

bool inside(ivec2 at, ivec2 size)
{
    return all(greaterThanEqual(at, ivec2(0))) && all(lessThan(at, size));
}

float maskAt(ivec2 at, ivec2 size)
{
    return inside(at, size) ? imageLoad(mask, at).r : 0.0;
}

vec4 backgroundAt(ivec2 at, ivec2 size)
{
#ifdef REPEAT_BACKGROUND_EDGES
    return imageLoad(background, clamp(at, ivec2(0), size - ivec2(1)));
#else
    return inside(at, size) ? imageLoad(background, at) : vec4(0.0);
#endif
}

void main()
{
    ivec2 pos = ivec2(gl_GlobalInvocationID.xy);
    ivec2 size = imageSize(target);
    if (pos.x >= size.x || pos.y >= size.y)
        return;

    ivec2 maskSize = imageSize(mask);
    Tap m = linearTap((vec2(pos) - params.matteOffsetUV + 0.5) * params.matteScaleUV, maskSize);
    float top = mix(maskAt(m.first, maskSize), maskAt(m.first + ivec2(1, 0), maskSize), m.weight.x);
    float bottom = mix(maskAt(m.first + ivec2(0, 1), maskSize), maskAt(m.first + ivec2(1, 1), maskSize), m.weight.x);
    float alpha = mix(top, bottom, m.weight.y);
    for (int i = 0; i < 4; ++i)
        alpha = smoothstep(0.0, 1.0, alpha);

    ivec2 bgSize = imageSize(background);
    Tap b = linearTap((vec2(pos) + 0.5) * params.bgScaleUV + params.bgOffsetUV, bgSize);
    vec4 bgTop = mix(backgroundAt(b.first, bgSize), backgroundAt(b.first + ivec2(1, 0), bgSize), b.weight.x);
    vec4 bgBottom =
        mix(backgroundAt(b.first + ivec2(0, 1), bgSize), backgroundAt(b.first + ivec2(1, 1), bgSize), b.weight.x);
    vec4 bg = mix(bgTop, bgBottom, b.weight.y);

    vec4 colour = mix(bg, imageLoad(frame, pos), alpha);
    // The images hold blue, green, red, alpha as red, green, blue, alpha.
    imageStore(target, pos, colour.bgra);
}
