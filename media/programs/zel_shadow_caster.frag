#version 120
// Shadow caster of point-light shadows: d = distance to the light / light
// range; red = d / 100, green = d * d (the two moments the soft shadow reads).
uniform vec4 lightPos;
uniform vec4 lightAtt;
varying vec3 worldPos;

void main()
{
    float d = length(lightPos.xyz - worldPos) / lightAtt.x;
    gl_FragColor = vec4(d / 100.0, d * d, 0.0, 1.0);
}
