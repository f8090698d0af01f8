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
    return vec4(adjusted + (adjusted - grey) * vz_video_layer_palette_saturation, color.a);
}
