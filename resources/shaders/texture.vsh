#version __VERSION__

// The painter feeds two-component positions at location 0; z and w take their defaults 0 and 1.
layout(location = 0) in vec3 vertexPos;
layout(location = 1) in vec2 vertexUV;

out vec2 UV;

void main()
{
    UV = vertexUV;
    gl_Position = vec4(vertexPos, 1.0);
}
