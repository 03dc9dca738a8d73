#version 120
// Ambient occlusion, geometry pass: view-space normal and depth.
uniform mat4 worldViewProj;
uniform mat4 worldView;
uniform mat4 itWorldView;
varying vec3 viewNormal;
varying float viewDepth;

void main()
{
    gl_Position = worldViewProj * gl_Vertex;
    viewNormal = (itWorldView * vec4(gl_Normal, 0.0)).xyz;
    viewDepth = -(worldView * gl_Vertex).z;
}
