#version 120
// Shader glass: the environment reflected, more opaque at grazing angles.
uniform float blend;
uniform samplerCube ReflectTex;
varying vec3 N;
varying vec3 V;

void main()
{
    float v = dot(V, N);
    vec3 reflected = reflect(-V, N);
    vec4 colour = textureCube(ReflectTex, 2.0 * reflected);
    gl_FragColor = vec4(colour.rgb, blend - v);
}
