#version 450
// Lets uniform blocks take the std430 layout (the device enables it as uniformBufferStandardLayout).
#extension GL_EXT_scalar_block_layout : require
#extension GL_GOOGLE_include_directive : require

// A frame of colorTexture (premultiplied colour) with the layer's effects, in the order chroma key, rounded
// corners, palette, opacity. The effects work on the colour divided by its alpha; the result is written
// premultiplied, for blending with one and one minus source alpha.
//
// Fragment bytes: 0 opacity, 1 palette, then the rounded corners (ROUNDED_CORNERS), then the key's block
// (CHROMAKEY_HSL or CHROMAKEY_YUV). The variant with none of PALETTE, ROUNDED_CORNERS and the keys applies the
// opacity alone. The HSL key shrinks the keyed contours only in the SHRINK variants, made for a block whose
// shrinkRadius is at least 1: the rasteriser runs both sides of a branch, so a variant without it is what spares
// a key that does not shrink four more samples and their keying.

layout(location = 0) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;

layout(set = 0, binding = 12) uniform sampler2D colorTexture;

layout(std430, set = 0, binding = 4) uniform Opacity
{
    float opacity;
};

#define PALETTE_BINDING 5
#ifdef ROUNDED_CORNERS
#define CORNERS_BINDING 6
#define KEY_BINDING 7
#else
#define KEY_BINDING 6
#endif
#include "painter_effects.glsl"

vec4 unpremultiplied(vec4 c)
{
    return c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0);
}

#if defined(CHROMAKEY_HSL) || defined(CHROMAKEY_YUV)
#ifdef CHROMAKEY_HSL
layout(std430, set = 0, binding = KEY_BINDING) uniform HSLKeyingSettings
{
    float resolutionWidth;
    float resolutionHeight;
    uint shrinkRadius;
    uint blurRadius;
    int spillNotRed;
    int spillNotGreen;
    int spillNotBlue;
    int unused;
    float hueFilter[360];
    float satFilter[256];
    float lumFilter[256];
} key;
#else
layout(std430, set = 0, binding = KEY_BINDING) uniform YUVEllipsoidSettings
{
    float resolutionWidth;
    float resolutionHeight;
    uint blurRadius;
    float yCenter;
    float uCenter;
    float vCenter;
    float yInvSquaredRad;
    float uInvSquaredRad;
    float vInvSquaredRad;
    float softness;
    float spillReduction;
    int spillNotRed;
    int spillNotGreen;
    int spillNotBlue;
} key;
#endif

vec2 keyPixel()
{
    return vec2(1.0 / key.resolutionWidth, 1.0 / key.resolutionHeight);
}

// The premultiplied colour averaged with blurRadius samples along x and as many along y, two pixels apart.
vec4 blurred(vec4 c, vec2 uv)
{
    int radius = int(key.blurRadius);
    vec2 pixel = keyPixel();
    vec4 sum = c;
    for (int j = 0; j < radius; ++j) {
        float offset = float(-(radius - 1) + 2 * j);
        sum += texture(colorTexture, uv + vec2(offset * pixel.x, 0.0));
        sum += texture(colorTexture, uv + vec2(0.0, offset * pixel.y));
    }
    return sum / float(2 * radius + 1);
}

// The key colour's channel held to half the sum of the other two.
vec3 spillReduced(vec3 c)
{
    float limit = (c.r * float(key.spillNotRed) + c.g * float(key.spillNotGreen) + c.b * float(key.spillNotBlue)) / 2.0;
    vec3 reduced = c;
    if (key.spillNotRed == 0)
        reduced.r = min(c.r, limit);
    if (key.spillNotGreen == 0)
        reduced.g = min(c.g, limit);
    if (key.spillNotBlue == 0)
        reduced.b = min(c.b, limit);
    return reduced;
}

#ifdef CHROMAKEY_HSL
// What the tables leave of a colour (not premultiplied): 0 only where hue, saturation and lightness are all keyed.
float keyAlpha(vec4 c)
{
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.b, c.g, K.w, K.z), vec4(c.g, c.b, K.x, K.y), step(c.b, c.g));
    vec4 q = mix(vec4(p.x, p.y, p.w, c.r), vec4(c.r, p.y, p.z, p.x), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-10;
    float h = abs(q.z + (q.w - q.y) / (6.0 * d + e));
    float s = d / (q.x + e);
    float v = q.x;
    float l2 = (2.0 - s) * v;
    float saturation = l2 <= 1.0 ? s * v / (l2 + e) : s * v / (2.0 - l2 + e);
    float lightness = l2 / 2.0;
    int hueIndex = clamp(int(359.0 * mod(1.0 - h + 2.0 / 3.0, 1.0)), 0, 359);
    int satIndex = clamp(int(255.0 * saturation), 0, 255);
    int lumIndex = clamp(int(255.0 * lightness), 0, 255);
    float alpha = max(max(key.hueFilter[hueIndex], key.satFilter[satIndex]), key.lumFilter[lumIndex]);
    return min(alpha, c.a);
}

// texel is the premultiplied sample at uv, c the same divided by its alpha.
vec4 keyed(vec4 texel, vec4 c, vec2 uv)
{
    float alpha = keyAlpha(unpremultiplied(blurred(texel, uv)));
#ifdef SHRINK
    vec2 reach = (0.5 + 0.25 * float(key.shrinkRadius)) * keyPixel();
    alpha = min(alpha, keyAlpha(unpremultiplied(texture(colorTexture, uv + vec2(-1.0, -1.0) * reach))));
    alpha = min(alpha, keyAlpha(unpremultiplied(texture(colorTexture, uv + vec2(1.0, 1.0) * reach))));
    alpha = min(alpha, keyAlpha(unpremultiplied(texture(colorTexture, uv + vec2(-1.0, 1.0) * reach))));
    alpha = min(alpha, keyAlpha(unpremultiplied(texture(colorTexture, uv + vec2(1.0, -1.0) * reach))));
#endif
    return vec4(spillReduced(c.rgb), min(alpha, c.a));
}
#else
vec4 keyed(vec4 texel, vec4 c, vec2 uv)
{
    vec3 levels = unpremultiplied(blurred(texel, uv)).rgb * 255.0;
    float y = (299.0 * levels.r + 587.0 * levels.g + 114.0 * levels.b) / 1000.0;
    float u = (-1687.0 * levels.r - 3313.0 * levels.g + 5000.0 * levels.b) / 10000.0 + 128.0;
    float v = (5000.0 * levels.r - 4187.0 * levels.g - 813.0 * levels.b) / 10000.0 + 128.0;
    float dy = y - key.yCenter;
    float du = u - key.uCenter;
    float dv = v - key.vCenter;
    // 1 on the ellipsoid's surface.
    float d = dy * dy * key.yInvSquaredRad + du * du * key.uInvSquaredRad + dv * dv * key.vInvSquaredRad;
    float alpha = clamp((d - 1.0) * key.softness, 0.0, 1.0);
    // 1 exactly where d <= spillReduction; d is kept off 0 so that the centre itself divides cleanly.
    float reduce = min(1.0, floor(key.spillReduction / max(d, 1.0e-10)));
    vec3 colour = reduce >= 1.0 ? spillReduced(c.rgb) : c.rgb;
    return vec4(colour, min(alpha, c.a));
}
#endif
#endif

void main()
{
#if defined(PALETTE) || defined(ROUNDED_CORNERS) || defined(CHROMAKEY_HSL) || defined(CHROMAKEY_YUV)
    vec4 texel = texture(colorTexture, texCoord);
    vec4 c = unpremultiplied(texel);
#if defined(CHROMAKEY_HSL) || defined(CHROMAKEY_YUV)
    c = keyed(texel, c, texCoord);
#endif
#ifdef ROUNDED_CORNERS
    c.a *= cornerMask(texCoord);
#endif
    c.rgb = adjusted(c.rgb);
    c.a *= opacity;
    fragColor = vec4(c.rgb * c.a, c.a);
#else
    // No effect but the opacity: the premultiplied colour scaled by it, which is what dividing by the alpha, scaling
    // the alpha and multiplying again give.
    fragColor = texture(colorTexture, texCoord) * opacity;
#endif
}
