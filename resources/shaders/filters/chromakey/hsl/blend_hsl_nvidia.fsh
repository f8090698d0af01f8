// The driver packs a block without a layout qualifier tightly, so the tables are plain float arrays.
uniform vz_chroma_filters_block
{
    float vz_chroma_hueFilter[360];
    float vz_chroma_satFilter[256];
    float vz_chroma_lumFilter[256];
};

float vz_chroma_hueAt(int k)
{
    return vz_chroma_hueFilter[k];
}

float vz_chroma_satAt(int k)
{
    return vz_chroma_satFilter[k];
}

float vz_chroma_lumAt(int k)
{
    return vz_chroma_lumFilter[k];
}

uniform int vz_chroma_shrinkRadius;
uniform int vz_chroma_blurRadius;
uniform int vz_chroma_spillNotRed;
uniform int vz_chroma_spillNotGreen;
uniform int vz_chroma_spillNotBlue;

// Key alpha from the three tables: 0 only where hue, saturation and luminance are all keyed.
float vz_chroma_keyAlpha(vec4 color)
{
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(color.b, color.g, K.w, K.z), vec4(color.g, color.b, K.x, K.y), step(color.b, color.g));
    vec4 q = mix(vec4(p.x, p.y, p.w, color.r), vec4(color.r, p.y, p.z, p.x), step(p.x, color.r));
    float d = q.x - min(q.w, q.y);
    float hue = abs(q.z + (q.w - q.y) / (6.0 * d + 1e-10));
    float s = d / (q.x + 1e-10);
    float v = q.x;
    float l2 = (2.0 - s) * v;
    float saturation = s * v / ((l2 <= 1.0 ? l2 : 2.0 - l2) + 1e-10);
    float luminance = l2 / 2.0;
    // Clamped so that a colour outside 0..1 never reads past a table.
    int hueIndex = clamp(int(359.0 * mod(1.0 - hue + 240.0 / 360.0, 1.0)), 0, 359);
    int satIndex = clamp(int(255.0 * saturation), 0, 255);
    int lumIndex = clamp(int(255.0 * luminance), 0, 255);
    float alpha = max(max(vz_chroma_hueAt(hueIndex), vz_chroma_satAt(satIndex)), vz_chroma_lumAt(lumIndex));
    return min(alpha, color.a);
}

vec4 vz_chroma_crossBlur(vec4 color, vec2 position)
{
    int radius = vz_chroma_blurRadius;
    vec2 pixel = vec2(1.0 / getResolutionWidth(), 1.0 / getResolutionHeight());
    vec4 sum = color;
    for (int j = 0; j < radius; ++j) {
        float offset = float(-(radius - 1) + 2 * j);
        sum += getFragColor(position + vec2(offset * pixel.x, 0.0));
        sum += getFragColor(position + vec2(0.0, offset * pixel.y));
    }
    return sum / float(2 * radius + 1);
}

// The channel of the key colour is held to half the sum of the other two.
vec4 vz_chroma_reduceSpill(vec4 color)
{
    float limit = (color.r * float(vz_chroma_spillNotRed) + color.g * float(vz_chroma_spillNotGreen) +
                   color.b * float(vz_chroma_spillNotBlue)) / 2.0;
    vec4 reduced = color;
    if (vz_chroma_spillNotRed == 0)
        reduced.r = min(color.r, limit);
    if (vz_chroma_spillNotGreen == 0)
        reduced.g = min(color.g, limit);
    if (vz_chroma_spillNotBlue == 0)
        reduced.b = min(color.b, limit);
    return reduced;
}

vec4 vz_chroma_blend_hsl_shrink(vec4 color, vec2 position)
{
    float minAlpha = vz_chroma_keyAlpha(vz_chroma_crossBlur(color, position));
    if (step(0.99, float(vz_chroma_shrinkRadius)) > 0.0) {
        float reach = 0.5 + 0.25 * float(vz_chroma_shrinkRadius);
        vec2 step2 = reach * vec2(1.0 / getResolutionWidth(), 1.0 / getResolutionHeight());
        minAlpha = min(minAlpha, vz_chroma_keyAlpha(getFragColor(position + vec2(-1.0, -1.0) * step2)));
        minAlpha = min(minAlpha, vz_chroma_keyAlpha(getFragColor(position + vec2(1.0, 1.0) * step2)));
        minAlpha = min(minAlpha, vz_chroma_keyAlpha(getFragColor(position + vec2(-1.0, 1.0) * step2)));
        minAlpha = min(minAlpha, vz_chroma_keyAlpha(getFragColor(position + vec2(1.0, -1.0) * step2)));
    }
    // Blends with a transparent background.
    return vz_chroma_reduceSpill(color) * minAlpha;
}
