#version 450

// One output pixel per fragment of a triangle over the whole output: a frame's planes become a BGRA8 picture. The
// variant is chosen by one of UYVY, UYVA or NV12 (RGB32 frames are copied into the output without a function).
//
// The planes come as RGBA8 images, four of the frame's bytes a texel, read texel by texel and never filtered.

#if defined(UYVY) || defined(UYVA)
// A pair of pixels a texel: U, Y of the even pixel, V, Y of the odd one.
layout(binding = 12) uniform sampler2D inTextureUYVY;
#if defined(UYVA)
// Four pixels' alpha a texel.
layout(binding = 13) uniform sampler2D alphaChannel;
#endif
#elif defined(NV12)
// A pair of pixels a texel: Y of the even pixel, Y of the odd one, then U and V of their chroma.
layout(binding = 12) uniform sampler2D inTextureYYUV;
#else
#error "No variant of the converter was chosen"
#endif

layout(location = 0) out vec4 fragColor;

// ITU-R BT.601, video range.
vec3 rgbFromVideoRange(float y, float u, float v)
{
    float luma = 1.1643831 * (y - 0.062745);
    float du = u - 0.5;
    float dv = v - 0.5;
    return vec3(luma + 1.596027 * dv, luma - 0.391762 * du - 0.812968 * dv, luma + 2.0172319 * du);
}

// Byte i (0 to 3) of a texel, without branches.
float byteOf(vec4 texel, int i)
{
    return dot(texel, vec4(equal(ivec4(i), ivec4(0, 1, 2, 3))));
}

void main()
{
    ivec2 gid = ivec2(gl_FragCoord.xy);

#if defined(UYVY) || defined(UYVA)
    vec4 pair = texelFetch(inTextureUYVY, ivec2(gid.x >> 1, gid.y), 0);
    float y = mix(pair.g, pair.a, float(gid.x & 1));
#if defined(UYVA)
    float alpha = byteOf(texelFetch(alphaChannel, ivec2(gid.x >> 2, gid.y), 0), gid.x & 3);
#else
    float alpha = 1.0;
#endif
    vec4 color = vec4(rgbFromVideoRange(y, pair.r, pair.b), alpha);
#else
    vec4 pair = texelFetch(inTextureYYUV, ivec2(gid.x >> 1, gid.y), 0);
    float y = mix(pair.r, pair.g, float(gid.x & 1));
    vec4 color = vec4(rgbFromVideoRange(y, pair.b, pair.a), 1.0);
#endif
    // The target's unsigned normalised format clamps to 0 to 1.
    fragColor = color;
}
