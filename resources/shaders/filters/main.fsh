#version __VERSION__

#ifdef GL_ES
precision highp float;
#endif

in vec2 texturePositionVarying;
out vec4 _gl_FragColor;

uniform sampler2D inputTexture1;
uniform float u_resolutionWidth;
uniform float u_resolutionHeight;

vec4 getFragColor(vec2 position)
{
    return texture(inputTexture1, position);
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
