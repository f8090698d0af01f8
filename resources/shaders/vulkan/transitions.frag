#version 450
// Lets uniform blocks take the std430 layout (the device enables it as uniformBufferStandardLayout).
#extension GL_EXT_scalar_block_layout : require

// The transitions' fragment shaders. Pictures are premultiplied; so is the output.

layout(location = 0) in vec2 textureCoordinate;
layout(location = 0) out vec4 fragmentColor;

#if defined(CROSSFADE)

layout(set = 0, binding = 12) uniform sampler2D textureFrom;
layout(set = 0, binding = 13) uniform sampler2D textureTo;
layout(std430, set = 0, binding = 4) uniform Progress
{
    float progress;
};

void main()
{
    vec4 from = texture(textureFrom, textureCoordinate);
    vec4 to = texture(textureTo, textureCoordinate);
    fragmentColor = from * (1.0 - progress) + to * progress;
}

#elif defined(THROUGH_COLOR)

layout(set = 0, binding = 12) uniform sampler2D textureCurrent;
layout(std430, set = 0, binding = 4) uniform Progress
{
    float progress;
};
layout(std430, set = 0, binding = 5) uniform Colour
{
    vec4 transitionColor;
};

void main()
{
    vec4 texel = texture(textureCurrent, textureCoordinate);
    float k = abs(2.0 * progress - 1.0);
    // The colour takes the texel's alpha, so that a translucent picture stays translucent through it and the
    // result stays premultiplied.
    fragmentColor = transitionColor * texel.a * (1.0 - k) + texel * k;
}

#elif defined(SAMPLING)

layout(set = 0, binding = 12) uniform sampler2D textureCurrent;

void main()
{
    fragmentColor = texture(textureCurrent, textureCoordinate);
}

#else
#error "a transition shader needs CROSSFADE, THROUGH_COLOR or SAMPLING"
#endif
