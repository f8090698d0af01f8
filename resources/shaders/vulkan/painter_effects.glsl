// The layer effects that the frame and noise shaders share. The including shader defines PALETTE_BINDING and
// CORNERS_BINDING, the bindings of the palette's and the rounded corners' blocks, for the effects it applies.

#ifdef PALETTE_BINDING
layout(std430, set = 0, binding = PALETTE_BINDING) uniform VideoLayerPalette
{
    float brightness;
    float contrast;
    float saturation;
    float redIntensity;
    float greenIntensity;
    float blueIntensity;
} palette;

// Contrast, brightness and the channel intensities, then the saturation pushing the channels from or towards the
// grey; kept within the channels' range, as the software back-end's levels are.
vec3 adjusted(vec3 c)
{
    vec3 offsets = vec3(palette.redIntensity, palette.greenIntensity, palette.blueIntensity) + palette.brightness;
    vec3 levels = c * palette.contrast + offsets;
    float gray = dot(levels, vec3(0.299, 0.587, 0.114));
    return clamp(levels + (levels - gray) * palette.saturation, 0.0, 1.0);
}
#endif

#ifdef CORNERS_BINDING
layout(std430, set = 0, binding = CORNERS_BINDING) uniform RoundedCornerSettings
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
