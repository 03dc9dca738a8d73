#version 120
// Shadow caster of point-light shadows: world position for the distance.
uniform mat4 worldViewProj;
uniform mat4 world;
varying vec3 worldPos;

void main()
{
    gl_Position = worldViewProj * gl_Vertex;
    worldPos = (world * gl_Vertex).xyz;
}
