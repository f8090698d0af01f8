#version 450

// Four vertices of a triangle strip from vertex bytes 0, in clip space with y up; with TRANSFORM they are moved by
// the 3 x 3 matrix of vertex bytes 1, stored as three columns of four floats.

struct MetalVertex
{
    vec2 position;
    vec2 textureCoordinate;
};

layout(std430, set = 0, binding = 0) readonly buffer Vertices
{
    MetalVertex vertices[4];
};

#ifdef TRANSFORM
layout(std430, set = 0, binding = 1) readonly buffer Transform
{
    vec4 transformColumns[3];
};
#endif

layout(location = 0) out vec2 textureCoordinate;

void main()
{
    MetalVertex v = vertices[gl_VertexIndex];
    vec2 position = v.position;
#ifdef TRANSFORM
    mat3 transformMatrix = mat3(transformColumns[0].xyz, transformColumns[1].xyz, transformColumns[2].xyz);
    position = (transformMatrix * vec3(position, 1.0)).xy;
#endif
    textureCoordinate = v.textureCoordinate;
    // Vulkan's clip space has y down.
    gl_Position = vec4(position.x, -position.y, 0.0, 1.0);
}
