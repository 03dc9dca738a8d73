#version 120
// Shader glass: world normal and direction to the eye.
uniform mat4 world;
uniform mat4 viewProj;
uniform vec3 eyePositionWorld;
varying vec3 N;
varying vec3 V;

void main()
{
    vec4 worldPos = world * gl_Vertex;
    gl_Position = viewProj * worldPos;
    N = normalize((world * vec4(gl_Normal, 0.0)).xyz);
    V = normalize(eyePositionWorld - worldPos.xyz);
}
