#version 450
// Lets uniform blocks take the std430 layout (the device enables it as uniformBufferStandardLayout).
#extension GL_EXT_scalar_block_layout : require

// The painter's quad: four vertices of vertex bytes 0, read by index. With TRANSFORM, vertex bytes 1 hold a 3 x 3
// matrix (three columns of four floats) that places the quad. Positions are in clip space with y up; y is turned
// over for Vulkan's clip space, whose y = -1 is the top.

struct MetalVertex
{
    vec2 position;
    vec2 textureCoordinate;
};

layout(std430, set = 0, binding = 0) uniform Vertices
{
    MetalVertex vertices[4];
};

#ifdef TRANSFORM
layout(std430, set = 0, binding = 1) uniform Transform
{
    vec4 transformMatrix[3];
};
#endif

layout(location = 0) out vec2 texCoord;

void main()
{
    MetalVertex v = vertices[gl_VertexIndex];
    vec2 position = v.position;
#ifdef TRANSFORM
    mat3 matrix = mat3(transformMatrix[0].xyz, transformMatrix[1].xyz, transformMatrix[2].xyz);
    position = (matrix * vec3(position, 1.0)).xy;
#endif
    gl_Position = vec4(position.x, -position.y, 0.0, 1.0);
    texCoord = v.textureCoordinate;
}
