uniform float vz_video_layer_opacity_value;

vec4 vz_video_layer_opacity(vec4 color, vec2 position)
{
    return vec4(color.rgb, color.a * vz_video_layer_opacity_value);
}
