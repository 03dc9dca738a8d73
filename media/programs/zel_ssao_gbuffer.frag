#version 120
// Ambient occlusion, geometry pass: normal mapped to 0..1 in rgb, the view
// depth in scene units negated in alpha. A negative alpha marks a pixel that
// this pass wrote; anything else (the clear colour, a colour image) is skipped.
varying vec3 viewNormal;
varying float viewDepth;

void main()
{
    gl_FragColor = vec4(normalize(viewNormal) * 0.5 + 0.5, -max(viewDepth, 0.0001));
}
