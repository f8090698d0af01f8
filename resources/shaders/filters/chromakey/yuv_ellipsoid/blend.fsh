uniform float vz_yuv_chroma_yCenter;
uniform float vz_yuv_chroma_uCenter;
uniform float vz_yuv_chroma_vCenter;
uniform float vz_yuv_chroma_yInvSquaredRad;
uniform float vz_yuv_chroma_uInvSquaredRad;
uniform float vz_yuv_chroma_vInvSquaredRad;
uniform float vz_yuv_chroma_softness;
uniform float vz_yuv_chroma_spillReduction;
uniform int vz_yuv_chroma_blurRadius;
uniform int vz_yuv_chroma_spillNotRed;
uniform int vz_yuv_chroma_spillNotGreen;
uniform int vz_yuv_chroma_spillNotBlue;

vec4 vz_filter_blur(vec4 color, vec2 position)
{
    int radius = vz_yuv_chroma_blurRadius;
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
vec4 vz_yuv_chroma_reduceSpill(vec4 color)
{
    float limit = (color.r * float(vz_yuv_chroma_spillNotRed) + color.g * float(vz_yuv_chroma_spillNotGreen) +
                   color.b * float(vz_yuv_chroma_spillNotBlue)) / 2.0;
    vec4 reduced = color;
    if (vz_yuv_chroma_spillNotRed == 0)
        reduced.r = min(color.r, limit);
    if (vz_yuv_chroma_spillNotGreen == 0)
        reduced.g = min(color.g, limit);
    if (vz_yuv_chroma_spillNotBlue == 0)
        reduced.b = min(color.b, limit);
    return reduced;
}

vec4 vz_yuv_chroma_blend(vec4 color, vec2 position)
{
    vec3 c = vz_filter_blur(color, position).rgb * 255.0;
    float y = (299.0 * c.r + 587.0 * c.g + 114.0 * c.b) / 1000.0;
    float u = (-1687.0 * c.r - 3313.0 * c.g + 5000.0 * c.b) / 10000.0 + 128.0;
    float v = (5000.0 * c.r - 4187.0 * c.g - 813.0 * c.b) / 10000.0 + 128.0;
    float dy = y - vz_yuv_chroma_yCenter;
    float du = u - vz_yuv_chroma_uCenter;
    float dv = v - vz_yuv_chroma_vCenter;
    // 1 on the ellipsoid's surface.
    float d = dy * dy * vz_yuv_chroma_yInvSquaredRad + du * du * vz_yuv_chroma_uInvSquaredRad +
              dv * dv * vz_yuv_chroma_vInvSquaredRad;
    vec4 result = vec4(color.rgb, clamp((d - 1.0) * vz_yuv_chroma_softness, 0.0, 1.0));
    // 1 exactly where d <= spillReduction; d is kept off 0 so that the centre itself divides cleanly.
    float reduce = min(1.0, floor(vz_yuv_chroma_spillReduction / max(d, 1e-10)));
    if (reduce >= 1.0)
        result = vz_yuv_chroma_reduceSpill(result);
    return result;
}
