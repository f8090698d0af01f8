#version 450
// Lets uniform blocks take the std430 layout (the device enables it as uniformBufferStandardLayout).
#extension GL_EXT_scalar_block_layout : require
#extension GL_GOOGLE_include_directive : require

// The noise of a source without picture: grey static at most glow bright, and a band 0.2 high, 7 levels brighter,
// whose lower edge sits at 1 - progress (v downwards), so that it sweeps up the picture. Then the layer's rounded
// corners, palette and opacity; written premultiplied.
//
// Fragment bytes: 0 the noise parameters, 1 opacity, then the palette (PALETTE), then the rounded corners
// (ROUNDED_CORNERS).

layout(location = 0) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;

layout(std430, set = 0, binding = 4) uniform NoiseParameters
{
    float random;
    float glow;
    float progress;
} noise;

layout(std430, set = 0, binding = 5) uniform Opacity
{
    float opacity;
};

#ifdef PALETTE
#define PALETTE_BINDING 6
#endif
#ifdef ROUNDED_CORNERS
#ifdef PALETTE
#define CORNERS_BINDING 7
#else
#define CORNERS_BINDING 6
#endif
#endif
#include "painter_effects.glsl"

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
