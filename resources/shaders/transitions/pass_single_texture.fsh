#version __VERSION__

// Qt defines the precision words away on desktop OpenGL, so the statement is for OpenGL ES only.
#ifdef GL_ES
precision mediump float;
#endif

in vec2 texturePositionVarying;

uniform sampler2D textureCurrent;

out vec4 _gl_FragColor;

void main()
{
    vec4 texel = texture(textureCurrent, texturePositionVarying);
    _gl_FragColor = vec4(texel.r, texel.g, texel.b, 1.0) * texel.a;
}
