#version __VERSION__

// Qt defines the precision words away on desktop OpenGL, so the statement is for OpenGL ES only.
#ifdef GL_ES
precision mediump float;
#endif

in vec2 texturePositionVarying;

uniform sampler2D textureCurrent;
uniform float progress;
uniform vec4 transitionColor;

out vec4 _gl_FragColor;

void main()
{
    vec4 pixel = texture(textureCurrent, texturePositionVarying);
    float a = abs(2.0 * progress - 1.0);
    // The colour takes the pixel's alpha, so a translucent picture stays translucent through the colour.
    _gl_FragColor = transitionColor * pixel.a * (1.0 - a) + pixel * a;
}
