#version 450
// Vertices from the vertex bytes of index 0: clip position and texture coordinate, one vec4 each.
layout(std430, binding = 0) readonly buffer Vertices
{
    vec4 vertices[];
};
layout(location = 0) out vec2 coordinate;

void main()
{
    vec4 vertex = vertices[gl_VertexIndex];
    coordinate = vertex.zw;
    gl_Position = vec4(vertex.xy, 0.0, 1.0);
}
