#version 120
// Shadow caster of parallel-split shadows.
uniform mat4 worldViewProj;

void main()
{
    gl_Position = worldViewProj * gl_Vertex;
}
