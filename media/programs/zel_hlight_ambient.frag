#version 120
// Per-pixel lighting, ambient pass: the surface's emissive colour acts as its
// ambient reflectance.
uniform vec3 subemissive;
uniform sampler2D diffuseTex;
varying vec2 uv;
varying vec3 a;

void main()
{
    gl_FragColor = vec4(texture2D(diffuseTex, uv).rgb * a * subemissive, 1.0);
}
