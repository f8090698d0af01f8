#version __VERSION__

#ifdef GL_ES
precision highp float;
#endif

in vec2 texturePositionVarying;
out vec4 _gl_FragColor;

uniform float u_resolutionWidth;
uniform float u_resolutionHeight;
uniform float _u_random;
uniform float _u_glow;
uniform float _u_progress;

// Grey static of the fragment's own position, whatever position is asked for: at most _u_glow bright, with a
// faint band 0.2 high whose lower edge sits at 1 - _u_progress.
vec4 getFragColor(vec2 position)
{
    float x = texturePositionVarying.x;
    float y = texturePositionVarying.y;
    float a = 12.9898;
    float b = 78.233;
    float c = 43758.5453;
    float rand = fract(sin(mod(x * a + y * b, 3.14) * _u_random) * c);
    float wave = min(rand - 0.3, _u_glow);
    float band = (y >= 1.0 - _u_progress - 0.2 && y < 1.0 - _u_progress) ? 1.0 : 0.0;
    float level = wave + band * 7.0 / 255.0;
    return vec4(level, level, level, 1.0);
}

float getResolutionWidth()
{
    return u_resolutionWidth;
}

float getResolutionHeight()
{
    return u_resolutionHeight;
}

__FUNCS_DEFINITIONS__

void main()
{
    vec4 texel = getFragColor(texturePositionVarying);
__FUNCS_CALLS__
    _gl_FragColor = vec4(texel.r, texel.g, texel.b, 1.0) * texel.a;
}
