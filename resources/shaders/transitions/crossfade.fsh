#version __VERSION__

// Qt defines the precision words away on desktop OpenGL, so the statement is for OpenGL ES only.
#ifdef GL_ES
precision mediump float;
#endif

in vec2 texturePositionVarying;

uniform sampler2D textureFrom;
uniform sampler2D textureTo;
uniform float progress;

out vec4 _gl_FragColor;

void main()
{
    vec4 from = texture(textureFrom, texturePositionVarying);
    vec4 to = texture(textureTo, texturePositionVarying);
    _gl_FragColor = from * (1.0 - progress) + to * progress;
}
