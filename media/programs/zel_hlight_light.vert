#version 120
// Per-pixel lighting, light pass (run once per light).
uniform mat4 wMat;
uniform mat4 wvpMat;
uniform mat4 tvpMat;
uniform mat4 texturemat;
uniform vec4 spotlightDir;
varying vec2 uv;
varying vec4 wp;
varying vec3 normal;
varying vec4 lp;
varying vec3 sdir;

void main()
{
    gl_Position = wvpMat * gl_Vertex;
    uv = (texturemat * vec4(gl_MultiTexCoord0.xy, 0.0, 1.0)).xy;
    wp = wMat * gl_Vertex;
    normal = (wMat * vec4(gl_Normal, 0.0)).xyz;
    lp = tvpMat * wp;
    sdir = (wMat * spotlightDir).xyz;
}
