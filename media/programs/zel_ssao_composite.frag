#version 120
// Ambient occlusion, last pass: the scene darkened by the blurred occlusion.
uniform sampler2D scene;
uniform sampler2D occlusion;
uniform vec4 invTexSize;
varying vec2 uv;

void main()
{
    float open = 0.0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            open += texture2D(occlusion, uv + (vec2(x, y) - 1.5) * invTexSize.xy).r;
    open /= 16.0;
    vec4 c = texture2D(scene, uv);
    gl_FragColor = vec4(c.rgb * open, c.a);
}
