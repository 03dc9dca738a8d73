#version 120
#extension GL_ARB_shading_language_420pack : enable
// Per-pixel lighting, light pass: diffuse and specular light of one light with
// distance attenuation, spot cone and an optional soft shadow read from the
// light's cube shadow map (distance / range / 100 in red, its square in
// green) along the light's direction with z mirrored. The cube sits on unit 1
// from the start: a cube and a 2D sampler on one unit fail the driver's check
// of the freshly linked program.
uniform float bCastShadow;
uniform vec3 lightDif0;
uniform vec4 lightPos0;
uniform vec4 lightAtt0;
uniform vec3 lightSpec0;
uniform float shininess;
uniform vec3 camPos;
uniform float useHighlight;
uniform float lightBri;
uniform float shadowParam;
uniform float shadowSoft;
uniform vec4 spotlightParams;
uniform float lightCastShadows0;
uniform sampler2D dMap;
layout(binding = 1) uniform samplerCube shadowMap;
uniform sampler2D relMap;
varying vec2 uv;
varying vec4 wp;
varying vec3 normal;
varying vec4 lp;
varying vec3 sdir;

float momentFactor(vec2 moments, float depth)
{
    // Nothing in the map there (no texture bound): lit.
    if (moments.y <= 0.0)
        return 1.0;
    float lit = depth <= moments.x ? 1.0 : 0.0;
    float mx = 100.0 * moments.x;
    float d = 100.0 * depth;
    float variance = min(max(moments.y - mx * mx, 0.0) + 0.0001, 1.0);
    float diff = mx - d;
    float p = variance / (variance + diff * diff);
    return max(lit, p);
}

float softShadow(vec3 dir, float depth)
{
    float w = abs(lp.w) > 0.0001 ? lp.w : 0.0001;
    vec2 suv = lp.xy / w;
    vec2 r = texture2D(relMap, suv * 512.0).rg * 2.0 - 1.0;
    mat2 rot = mat2(r.x, r.y, -r.y, r.x);
    const vec2 taps[8] = vec2[8](vec2(-0.61, 0.32), vec2(0.42, 0.71), vec2(0.85, -0.25), vec2(-0.18, -0.88),
                                 vec2(-0.94, -0.27), vec2(0.12, 0.36), vec2(0.55, -0.68), vec2(-0.38, 0.93));
    float sum = 0.0;
    for (int i = 0; i < 8; ++i)
        sum += momentFactor(textureCube(shadowMap, vec3(dir.xy + rot * taps[i] * shadowSoft, dir.z)).xy, depth);
    return sum * 0.125;
}

void main()
{
    vec3 L = normalize(lightPos0.xyz - lightPos0.w * wp.xyz);
    float dist = length(lightPos0.xyz - wp.xyz) / lightAtt0.x;
    float att = 2.0 - dist * dist;
    vec3 N = normalize(normal);
    float diff = max(dot(L, N), 0.0);
    bool isSpot = spotlightParams != vec4(1.0, 0.0, 0.0, 1.0);
    float spot = isSpot ? clamp((dot(L, normalize(-sdir)) - spotlightParams.y)
                                / (spotlightParams.x - spotlightParams.y), 0.0, 1.0)
                        : 1.0;
    vec3 V = normalize(camPos - wp.xyz);
    vec3 H = normalize(L + V);
    float spec = pow(max(dot(N, H), 0.0), shininess);
    vec4 t = texture2D(dMap, uv);
    vec3 dc = diff * lightDif0 * t.rgb;
    vec3 sc = spec * lightSpec0 * t.a;
    vec3 c = useHighlight != 0.0 ? (dc + sc) * att * spot : dc * att * spot * lightBri;
    if (!isSpot && bCastShadow == 1.0 && lightCastShadows0 != 0.0)
        c *= min(softShadow(vec3(-L.x, -L.y, L.z), dist / 100.0) + shadowParam, 1.0);
    gl_FragColor = vec4(c, 1.0);
}
