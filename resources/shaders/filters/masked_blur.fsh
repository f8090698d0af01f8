#version __VERSION__

precision mediump float;

in vec2 UV;

uniform sampler2D textSampler;
uniform sampler2D maskSampler;
uniform vec2 blurOffset;

out vec4 FragColor;

void main()
{
    vec3 blurred = texture(textSampler, UV + vec2(blurOffset.x, blurOffset.y)).rgb;
    blurred += texture(textSampler, UV + vec2(blurOffset.x, -blurOffset.y)).rgb;
    blurred += texture(textSampler, UV + vec2(-blurOffset.x, blurOffset.y)).rgb;
    blurred += texture(textSampler, UV + vec2(-blurOffset.x, -blurOffset.y)).rgb;
    blurred *= 0.25;
    // The mask holds 0 outside the blur areas and 1 inside, so pixels are either copied or replaced.
    float m = texture(maskSampler, UV).r;
    FragColor = mix(texture(textSampler, UV), vec4(blurred, 1.0), m);
}
