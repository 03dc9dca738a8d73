#version 120
// Ambient occlusion: samples a hemisphere around each pixel's normal and
// counts the samples hidden behind nearer geometry. ptMat maps view space to
// texture coordinates, far is the camera's far clip distance. Output: 1 open,
// 0 fully occluded.
uniform sampler2D geom;
uniform sampler2D rotationMap;
uniform mat4 ptMat;
uniform float far;
uniform vec4 invTexSize;
uniform float radius;
varying vec2 uv;
varying vec3 ray;

const int SAMPLES = 12;
const vec3 kernel[12] = vec3[12](
    vec3(0.52, 0.10, 0.25), vec3(-0.31, 0.47, 0.18), vec3(0.05, -0.58, 0.30), vec3(-0.44, -0.22, 0.35),
    vec3(0.20, 0.28, 0.62), vec3(-0.12, 0.06, 0.45), vec3(0.71, -0.41, 0.22), vec3(-0.66, 0.52, 0.30),
    vec3(0.33, 0.77, 0.40), vec3(-0.25, -0.81, 0.36), vec3(0.15, -0.12, 0.92), vec3(-0.86, -0.10, 0.48));

void main()
{
    vec4 g = texture2D(geom, uv);
    if (g.w >= 0.0 || far <= 0.0) {
        gl_FragColor = vec4(1.0);
        return;
    }
    float depth = -g.w;
    vec3 P = ray * (depth / far);
    vec3 N = normalize(g.xyz * 2.0 - 1.0);

    // A random turn of the sample set per pixel, tiled over the screen.
    vec2 r = texture2D(rotationMap, uv / (invTexSize.xy * 64.0)).rg * 2.0 - 1.0;
    vec3 helper = abs(N.z) < 0.9 ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);
    vec3 t0 = normalize(cross(helper, N));
    vec3 b0 = cross(N, t0);
    vec3 t = t0 * r.x + b0 * r.y;
    vec3 b = cross(N, t);

    float occlusion = 0.0;
    for (int i = 0; i < SAMPLES; ++i) {
        vec3 k = kernel[i];
        vec3 S = P + (t * k.x + b * k.y + N * k.z) * radius;
        vec4 q = ptMat * vec4(S, 1.0);
        vec4 s = texture2D(geom, q.xy / q.w);
        if (s.w < 0.0) {
            float sampleDepth = -s.w;
            float behind = -S.z - sampleDepth;
            if (behind > 0.02 * radius)
                occlusion += clamp(radius / abs(depth - sampleDepth), 0.0, 1.0);
        }
    }
    float open = 1.0 - occlusion / float(SAMPLES);
    gl_FragColor = vec4(open, open, open, 1.0);
}
