#version 450
// Lets uniform blocks take the std430 layout (the device enables it as uniformBufferStandardLayout).
#extension GL_EXT_scalar_block_layout : require
// The four vertices of a strip from the vertex bytes of index 0: clip position and texture coordinate, one vec4 each.
layout(std430, binding = 0) uniform Vertices
{
    vec4 vertices[4];
};
layout(location = 0) out vec2 coordinate;

void main()
{
    vec4 vertex = vertices[gl_VertexIndex];
    coordinate = vertex.zw;
    gl_Position = vec4(vertex.xy, 0.0, 1.0);
}
