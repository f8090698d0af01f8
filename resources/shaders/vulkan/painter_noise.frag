#version 450

// The noise of a source without picture: grey static at most glow bright, and a band 0.2 high, 7 levels brighter,
// whose lower edge sits at 1 - progress (v downwards), so that it sweeps up the picture. Then the layer's rounded
// corners, palette and opacity; written premultiplied.
//
// Fragment bytes: 0 the noise parameters, 1 opacity, then the palette (PALETTE), then the rounded corners
// (ROUNDED_CORNERS).

layout(location = 0) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;

layout(std430, set = 0, binding = 4) readonly buffer NoiseParameters
{
    float random;
    float glow;
    float progress;
} noise;

layout(std430, set = 0, binding = 5) readonly buffer Opacity
{
    float opacity;
};

#ifdef PALETTE
#define CORNERS_BINDING 7
layout(std430, set = 0, binding = 6) readonly buffer VideoLayerPalette
{
    float brightness;
    float contrast;
    float saturation;
    float redIntensity;
    float greenIntensity;
    float blueIntensity;
} palette;

vec3 adjusted(vec3 c)
{
    vec3 offsets = vec3(palette.redIntensity, palette.greenIntensity, palette.blueIntensity) + palette.brightness;
    vec3 levels = c * palette.contrast + offsets;
    float gray = dot(levels, vec3(0.299, 0.587, 0.114));
    return clamp(levels + (levels - gray) * palette.saturation, 0.0, 1.0);
}
#else
#define CORNERS_BINDING 6
#endif

#ifdef ROUNDED_CORNERS
layout(std430, set = 0, binding = CORNERS_BINDING) readonly buffer RoundedCornerSettings
{
    float resolutionWidth;
    float resolutionHeight;
    float cornerRad;
    float unused;
    vec2 posOffset;
    vec2 boxScale;
} corners;

// 1 inside the rounded box, falling to 0 over one pixel outside it.
float cornerMask(vec2 uv)
{
    vec2 size = vec2(corners.resolutionWidth / corners.resolutionHeight, 1.0);
    vec2 p = (uv * 2.0 - 1.0) * size + corners.posOffset * size;
    float pixel = 2.0 / corners.resolutionHeight;
    vec2 b = size * corners.boxScale - pixel / 2.0;
    float r = min(b.x, b.y) * corners.cornerRad;
    vec2 q = abs(p) - b + r;
    float dist = min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - r;
    return clamp(1.0 - dist / pixel, 0.0, 1.0);
}
#endif

void main()
{
    vec2 uv = texCoord;
    float rnd = fract(sin(mod(dot(uv, vec2(12.9898, 78.233)), 3.14) * noise.random) * 43758.5453);
    float wave = min(rnd - 0.3, noise.glow);
    float band = (uv.y >= 1.0 - noise.progress - 0.2 && uv.y < 1.0 - noise.progress) ? 7.0 / 255.0 : 0.0;
    vec4 c = vec4(vec3(wave + band), 1.0);
#ifdef ROUNDED_CORNERS
    c.a *= cornerMask(uv);
#endif
#ifdef PALETTE
    c.rgb = adjusted(c.rgb);
#endif
    c.a *= opacity;
    fragColor = vec4(clamp(c.rgb, 0.0, 1.0) * c.a, c.a);
}
