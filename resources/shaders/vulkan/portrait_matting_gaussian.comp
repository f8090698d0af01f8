#version 450
// Lets uniform blocks take the std430 layout (the device enables it as uniformBufferStandardLayout).
#extension GL_EXT_scalar_block_layout : require

// One pass of a separable Gaussian, across (HORIZONTAL=1) or down, with the edge pixels repeated outside the picture:
// the weights of the centre and of each distance up to the radius, as the main-memory filter's OpenCV blur uses them.
// Source and target are R8G8B8A8 images; the channels are blurred alike, whatever they hold.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

// The weights of distances 0 to 300: the kernel of the strongest blur, sigma 100.
const int kMaxHalfTaps = 301;

layout(std430, binding = 0) uniform GaussianKernel
{
    int radius;
    float weights[kMaxHalfTaps];
} kernel;

layout(binding = 4, rgba8) readonly uniform image2D source;
layout(binding = 5, rgba8) writeonly uniform image2D target;

void main()
{
    ivec2 gid = ivec2(gl_GlobalInvocationID.xy);
    ivec2 size = imageSize(source);
    if (gid.x >= size.x || gid.y >= size.y)
        return;

#if HORIZONTAL
    ivec2 direction = ivec2(1, 0);
#else
    ivec2 direction = ivec2(0, 1);
#endif
    ivec2 last = size - ivec2(1);
    vec4 sum = imageLoad(source, gid) * kernel.weights[0];
    int radius = min(kernel.radius, kMaxHalfTaps - 1);
    for (int i = 1; i <= radius; ++i) {
        vec4 before = imageLoad(source, clamp(gid - direction * i, ivec2(0), last));
        vec4 after = imageLoad(source, clamp(gid + direction * i, ivec2(0), last));
        sum += (before + after) * kernel.weights[i];
    }
    imageStore(target, gid, sum);
}
