uniform float vz_video_layer_palette_brightness;
uniform float vz_video_layer_palette_contrast;
uniform float vz_video_layer_palette_saturation;
uniform float vz_video_layer_palette_red_intensity;
uniform float vz_video_layer_palette_green_intensity;
uniform float vz_video_layer_palette_blue_intensity;

vec4 vz_video_layer_palette(vec4 color, vec2 position)
{
    vec3 offsets = vec3(vz_video_layer_palette_red_intensity, vz_video_layer_palette_green_intensity,
                        vz_video_layer_palette_blue_intensity) + vz_video_layer_palette_brightness;
    vec3 adjusted = color.rgb * vz_video_layer_palette_contrast + offsets;
    float grey = dot(adjusted, vec3(0.299, 0.587, 0.114));
    // Kept within the channel's range as the software back-end's levels are: the later steps and the
    // premultiplication must not see a colour brighter than white.
    vec3 saturated = adjusted + (adjusted - grey) * vz_video_layer_palette_saturation;
    return vec4(clamp(saturated, 0.0, 1.0), color.a);
}
