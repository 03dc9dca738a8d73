#version 120
// Sky dome: hands the view direction (the dome's vertex position around the
// camera) to the fragment program.
uniform mat4 worldViewProj;
varying vec3 direction;

void main()
{
    gl_Position = worldViewProj * gl_Vertex;
    direction = gl_Vertex.xyz;
}
