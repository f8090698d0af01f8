#version 450

// One output pixel per invocation: a frame's planes, copied into images of their own formats, become a BGRA8
// picture. The variant is chosen by one of RGB32, UYVY, UYVA or NV12. The output is written without a declared
// format (GLSL has none for BGRA8); the inputs are read through the formats they were copied into.
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;

layout(binding = 4) writeonly uniform image2D outTextureRGBA;

#if defined(RGB32)
// The bytes blue, green, red, alpha of a pixel.
layout(binding = 5, rgba8) readonly uniform image2D inTextureRGB24;
#elif defined(UYVY) || defined(UYVA)
// One texel a pair of pixels: U, Y of the even pixel, V, Y of the odd one.
layout(binding = 5, rgba8) readonly uniform image2D inTextureUYVY;
#if defined(UYVA)
layout(binding = 6, r8) readonly uniform image2D alphaChannel;
#endif
#elif defined(NV12)
layout(binding = 5, r8) readonly uniform image2D inTextureY;
layout(binding = 6, rg8) readonly uniform image2D inTextureUV;
#else
#error "No variant of the converter was chosen"
#endif

// ITU-R BT.601, video range.
vec3 rgbFromVideoRange(float y, float u, float v)
{
    float luma = 1.1643831 * (y - 0.062745);
    float du = u - 0.5;
    float dv = v - 0.5;
    return vec3(luma + 1.596027 * dv, luma - 0.391762 * du - 0.812968 * dv, luma + 2.0172319 * du);
}

void main()
{
    ivec2 gid = ivec2(gl_GlobalInvocationID.xy);
    ivec2 size = imageSize(outTextureRGBA);
    if (gid.x >= size.x || gid.y >= size.y)
        return;

#if defined(RGB32)
    vec4 bgra = imageLoad(inTextureRGB24, gid);
    vec4 color = vec4(bgra.b, bgra.g, bgra.r, 1.0);
#elif defined(UYVY) || defined(UYVA)
    vec4 pair = imageLoad(inTextureUYVY, ivec2(gid.x / 2, gid.y));
    float y = (gid.x & 1) == 0 ? pair.g : pair.a;
#if defined(UYVA)
    float alpha = imageLoad(alphaChannel, gid).r;
#else
    float alpha = 1.0;
#endif
    vec4 color = vec4(rgbFromVideoRange(y, pair.r, pair.b), alpha);
#else
    float y = imageLoad(inTextureY, gid).r;
    // The chroma plane is half the frame's size rounded down: an odd last column or row takes the chroma before.
    ivec2 chromaSize = imageSize(inTextureUV);
    vec2 uv = imageLoad(inTextureUV, min(gid / 2, max(chromaSize - 1, ivec2(0)))).rg;
    vec4 color = vec4(rgbFromVideoRange(y, uv.r, uv.g), 1.0);
#endif
    imageStore(outTextureRGBA, gid, clamp(color, 0.0, 1.0));
}
