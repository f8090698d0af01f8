#version 450

// One output pixel per fragment of a quad over the whole output: a frame's planes, copied into images of their own
// formats, become a BGRA8 picture. The variant is chosen by one of RGB32, UYVY, UYVA or NV12. The inputs are read
// texel by texel at the fragment's pixel, never filtered.

#if defined(RGB32)
// The bytes blue, green, red, alpha of a pixel.
layout(binding = 12) uniform sampler2D inTextureRGB24;
#elif defined(UYVY) || defined(UYVA)
// One texel a pair of pixels: U, Y of the even pixel, V, Y of the odd one.
layout(binding = 12) uniform sampler2D inTextureUYVY;
#if defined(UYVA)
layout(binding = 13) uniform sampler2D alphaChannel;
#endif
#elif defined(NV12)
layout(binding = 12) uniform sampler2D inTextureY;
layout(binding = 13) uniform sampler2D inTextureUV;
#else
#error "No variant of the converter was chosen"
#endif

layout(location = 0) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;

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
    ivec2 gid = ivec2(gl_FragCoord.xy);

#if defined(RGB32)
    vec4 bgra = texelFetch(inTextureRGB24, gid, 0);
    vec4 color = vec4(bgra.b, bgra.g, bgra.r, 1.0);
#elif defined(UYVY) || defined(UYVA)
    vec4 pair = texelFetch(inTextureUYVY, ivec2(gid.x / 2, gid.y), 0);
    float y = (gid.x & 1) == 0 ? pair.g : pair.a;
#if defined(UYVA)
    float alpha = texelFetch(alphaChannel, gid, 0).r;
#else
    float alpha = 1.0;
#endif
    vec4 color = vec4(rgbFromVideoRange(y, pair.r, pair.b), alpha);
#else
    float y = texelFetch(inTextureY, gid, 0).r;
    // The chroma plane is half the frame's size rounded down: an odd last column or row takes the chroma before.
    ivec2 chromaSize = textureSize(inTextureUV, 0);
    vec2 uv = texelFetch(inTextureUV, min(gid / 2, max(chromaSize - 1, ivec2(0))), 0).rg;
    vec4 color = vec4(rgbFromVideoRange(y, uv.r, uv.g), 1.0);
#endif
    fragColor = clamp(color, 0.0, 1.0);
}
