uniform float vz_rounded_rect_cornerRad;
uniform float vz_rounded_rect_xBoxScale;
uniform float vz_rounded_rect_yBoxScale;
uniform float vz_rounded_rect_xPosOffset;
uniform float vz_rounded_rect_yPosOffset;

vec4 vz_rounded_rect_filter(vec4 color, vec2 uv)
{
    // Aspect-corrected space in which one unit is halfSize the height.
    vec2 size = vec2(getResolutionWidth() / getResolutionHeight(), 1.0);
    vec2 pos = uv * size * 2.0 - size + vec2(vz_rounded_rect_xPosOffset, vz_rounded_rect_yPosOffset) * size;
    float pixel = 2.0 / getResolutionHeight();
    vec2 halfSize = size * vec2(vz_rounded_rect_xBoxScale, vz_rounded_rect_yBoxScale) - pixel / 2.0;
    float radius = min(halfSize.x, halfSize.y) * vz_rounded_rect_cornerRad;
    vec2 q = abs(pos) - halfSize + radius;
    float dist = min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - radius;
    // Unchanged inside the box, falling to 0 over one pixel outside it.
    return vec4(color.rgb, color.a * clamp(1.0 - dist / pixel, 0.0, 1.0));
}
