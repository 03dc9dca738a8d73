#version 120
// Per-pixel lighting, ambient pass.
uniform mat4 wvp;
uniform mat4 texturemat;
uniform vec3 ambient;
varying vec2 uv;
varying vec3 a;

void main()
{
    gl_Position = wvp * gl_Vertex;
    uv = (texturemat * vec4(gl_MultiTexCoord0.xy, 0.0, 1.0)).xy;
    a = ambient;
}
