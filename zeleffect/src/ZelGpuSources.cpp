// Source text of the library's shader programs (GLSL 1.20) and the program
// table that joins the snippets into programs.
#include "ZelGpuEffectManager.h"

namespace {

// 1. Soft shadow: variance test of the moments the shadow caster writes
// (distance / range / 100 in red, its square in green) into the six faces of
// the light's cube shadow map, sampled at four rotated taps around
// the direction from the light to the pixel. A map that holds nothing there
// (green 0: no texture bound) leaves the light as it is.
const char* const kShadowFilter = R"(
vec3 offsetRotateSample(vec3 uvw, vec2 offset, mat2 rot, float step)
{
    return vec3(uvw.xy + (rot * offset) * step, uvw.z);
}

float getFactor(vec2 moments, float depth)
{
    if (moments.y <= 0.0)
        return 1.0;
    float lit = depth <= moments.x ? 1.0 : 0.0;
    float mx = 100.0 * moments.x;
    float d = 100.0 * depth;
    float variance = min(max(moments.y - mx * mx, 0.0) + 0.0001, 1.0);
    float p = variance / (variance + (mx - d) * (mx - d));
    return smoothstep(0.2, 1.0, max(lit, p));
}

float poissonShadow(samplerCube cubeMap, sampler2D rotationMap, vec3 uvw, vec4 lightSpacePos, float shadowSoft)
{
    // Four taps, each pair opposite about the centre, at the spread of the
    // former eight-tap disc (its taps' root-mean-square radius, 0.79 before
    // the factor 3), turned per pixel by the rotation noise: the same
    // penumbra for half the reads of the cube map.
    vec2 offsets[4];
    offsets[0] = vec2(-0.7299, -0.3023);
    offsets[1] = vec2(0.3023, -0.7299);
    offsets[2] = vec2(0.7299, 0.3023);
    offsets[3] = vec2(-0.3023, 0.7299);
    // The rotation noise is read where the pixel falls in the light camera's
    // picture; beside the light that camera's w reaches zero.
    float w = abs(lightSpacePos.w) > 0.0001 ? lightSpacePos.w : 0.0001;
    vec2 screen = lightSpacePos.xy / w;
    vec2 r = 2.0 * texture2D(rotationMap, screen * 512.0).rg - 1.0;
    mat2 rot = mat2(r.x, r.y, -r.y, r.x);
    float sum = 0.0;
    for (int i = 0; i < 4; ++i)
        sum += getFactor(textureCube(cubeMap, offsetRotateSample(uvw, offsets[i] * 3.0, rot, shadowSoft)).xy,
                         lightSpacePos.z);
    return sum * 0.25;
}

float computeShadow(samplerCube cubeMap, sampler2D rotationMap, vec3 dir, float depth, float shadowParam,
                    vec4 lightSpacePos, float shadowSoft)
{
    lightSpacePos.z = depth;
    return min(poissonShadow(cubeMap, rotationMap, dir, lightSpacePos, shadowSoft) + shadowParam, 1.0);
}
)";

// 2. Unpacks a normal stored in a texture.
const char* const kExpand = R"(
vec3 expand(vec3 v)
{
    return (v - 0.5) * 2.0;
}
)";

// 3.
const char* const kFilterDefine = "#define\t\tPOSSION_FILTER\n";

// 4. Light pass, vertex program.
const char* const kLightVertex = R"(
uniform mat4 wMat;
uniform mat4 wvpMat;
uniform mat4 tvpMat;
uniform mat4 texturemat;
uniform vec4 spotlightDir;
varying vec2 uv;
varying vec4 wp;
varying vec3 wNormal;
varying vec4 lp;
varying vec3 sdir;
varying vec4 screenPos;

void main()
{
    const mat4 S = mat4(0.5, 0.0, 0.0, 0.0,  0.0, -0.5, 0.0, 0.0,  0.0, 0.0, 0.5, 0.0,  0.5, 0.5, 0.5, 1.0);
    gl_Position = wvpMat * gl_Vertex;
    uv = (texturemat * vec4(gl_MultiTexCoord0.xy, 0.0, 1.0)).xy;
    wp = wMat * gl_Vertex;
    wNormal = (wMat * vec4(gl_Normal, 0.0)).xyz;
    lp = tvpMat * wp;
    sdir = (wMat * spotlightDir).xyz;
    screenPos = S * gl_Position;
}
)";

// Shared head of both light fragment programs: one light's diffuse and
// specular light, attenuated by distance (never below zero) and by the spot
// cone. A point light that casts shadows (lightCastShadows0, per light) casts
// the soft shadow on a material that receives them (bCastShadow 1); the
// shadow map is a cube read along the light's direction with z mirrored, the
// cube's face 4 being the shadow camera's unturned view along -z.
const char* const kLightFragmentHead = R"(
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
varying vec2 uv;
varying vec4 wp;
varying vec3 wNormal;
varying vec4 lp;
varying vec3 sdir;

// Lights that are not spot lights get (1, 0, 0, w) as spot parameters.
bool isSpotLight()
{
    return spotlightParams.xyz != vec3(1.0, 0.0, 0.0);
}

vec3 lightColour(vec3 N, bool spotLight, float bri, out vec3 L, out float dist)
{
    L = normalize(lightPos0.xyz - lightPos0.w * wp.xyz);
    dist = length(lightPos0.xyz - wp.xyz) / lightAtt0.x;
    float att = max(2.0 - dist * dist, 0.0);
    float diff = max(dot(L, N), 0.0);
    float spot = 1.0;
    if (spotLight)
        spot = clamp((dot(L, normalize(-sdir)) - spotlightParams.y) / (spotlightParams.x - spotlightParams.y),
                     0.0, 1.0);
    vec3 V = normalize(camPos - wp.xyz);
    vec3 H = normalize(L + V);
    float spec = pow(max(dot(N, H), 0.0), shininess);
    vec4 t = texture2D(dMap, uv);
    vec3 dc = diff * lightDif0 * t.rgb;
    vec3 sc = spec * lightSpec0 * t.a;
    if (useHighlight != 0.0)
        return (dc + sc) * att * spot;
    return dc * att * spot * bri;
}

bool shadowed(bool spotLight)
{
    return !spotLight && bCastShadow == 1.0 && lightCastShadows0 != 0.0;
}
)";

// 5. Light pass, fragment program with the rotation texture on unit 2.
const std::string kLightFragment = std::string(kLightFragmentHead) + R"(
uniform sampler2D relMap;

void main()
{
    bool spotLight = isSpotLight();
    vec3 L;
    float dist;
    vec3 c = lightColour(normalize(wNormal), spotLight, lightBri, L, dist);
    if (shadowed(spotLight))
        c *= computeShadow(shadowMap, relMap, vec3(-L.x, -L.y, L.z), dist / 100.0, shadowParam, lp, shadowSoft);
    gl_FragColor = vec4(c, 1.0);
}
)";

// 6. Light pass, fragment program with a normal map on unit 2 (the map read
// directly as the normal). The shadow filter's rotation comes from the same
// unit.
const std::string kLightNormalMapFragment = std::string(kLightFragmentHead) + R"(
uniform sampler2D NormalMap;

void main()
{
    bool spotLight = isSpotLight();
    vec3 L;
    float dist;
    vec3 N = normalize(expand(texture2D(NormalMap, uv).xyz));
    vec3 c = lightColour(N, spotLight, spotLight ? lightBri : 1.0, L, dist);
    if (shadowed(spotLight))
        c *= computeShadow(shadowMap, NormalMap, vec3(-L.x, -L.y, L.z), dist / 100.0, shadowParam, lp,
                           shadowSoft);
    gl_FragColor = vec4(c, 1.0);
}
)";

// Lights added by the ambient pass: the lights that cast no shadow (the
// pass takes only those, by their light mask), up to OTHER_LIGHTS of them,
// each lit as the light pass lights it. Every light has its own place with
// constant indices: the software renderer runs every branch of a pixel
// block, so a loop over the lights' arrays would cost far more.
const char* const kOtherLights = R"(
#define OTHER_LIGHTS 4
uniform vec4 lightDif[OTHER_LIGHTS];
uniform vec4 lightPos[OTHER_LIGHTS];
uniform vec4 lightAtt[OTHER_LIGHTS];
uniform vec4 lightSpec[OTHER_LIGHTS];
uniform vec4 lightDir[OTHER_LIGHTS];
uniform vec4 spotlightParams[OTHER_LIGHTS];
uniform float lightCount;
uniform float shininess;
uniform vec3 camPos;
uniform float useHighlight;
uniform float lightBri;
varying vec4 wp;
varying vec3 wNormal;

vec3 expand(vec3 v)
{
    return (v - 0.5) * 2.0;
}

// Light i; a normal-mapped surface takes lightBri from spot lights only.
vec3 otherLight(int i, vec3 N, vec3 V, vec4 t, bool normalMapped)
{
    bool spotLight = spotlightParams[i].xyz != vec3(1.0, 0.0, 0.0);
    vec3 L = normalize(lightPos[i].xyz - lightPos[i].w * wp.xyz);
    float dist = length(lightPos[i].xyz - wp.xyz) / lightAtt[i].x;
    float att = max(2.0 - dist * dist, 0.0);
    float diff = max(dot(L, N), 0.0);
    float spot = 1.0;
    if (spotLight)
        spot = clamp((dot(L, normalize(-lightDir[i].xyz)) - spotlightParams[i].y)
                         / (spotlightParams[i].x - spotlightParams[i].y),
                     0.0, 1.0);
    vec3 dc = diff * lightDif[i].rgb * t.rgb;
    if (useHighlight != 0.0) {
        vec3 H = normalize(L + V);
        float spec = pow(max(dot(N, H), 0.0), shininess);
        return (dc + spec * lightSpec[i].rgb * t.a) * att * spot;
    }
    return dc * att * spot * (normalMapped && !spotLight ? 1.0 : lightBri);
}

vec3 otherLights(vec3 N, vec4 t, bool normalMapped)
{
    vec3 V = normalize(camPos - wp.xyz);
    vec3 c = vec3(0.0);
    if (lightCount > 0.0)
        c += otherLight(0, N, V, t, normalMapped);
    if (lightCount > 1.0)
        c += otherLight(1, N, V, t, normalMapped);
    if (lightCount > 2.0)
        c += otherLight(2, N, V, t, normalMapped);
    if (lightCount > 3.0)
        c += otherLight(3, N, V, t, normalMapped);
    return c;
}
)";

// 7. Ambient pass, vertex program; the world position and normal serve the
// lights the ambient pass adds.
const char* const kAmbientVertex = R"(
uniform mat4 texturemat;
uniform vec3 ambient;
uniform mat4 wvp;
uniform mat4 wMat;
varying vec2 uv;
varying vec3 a;
varying vec4 wp;
varying vec3 wNormal;

void main()
{
    gl_Position = wvp * gl_Vertex;
    uv = (texturemat * vec4(gl_MultiTexCoord0.xy, 0.0, 1.0)).xy;
    a = ambient;
    wp = wMat * gl_Vertex;
    wNormal = (wMat * vec4(gl_Normal, 0.0)).xyz;
}
)";

// 8. Ambient pass, fragment program: the surface's emissive colour acts as
// its ambient reflectance; the lights that cast no shadow are added here.
const std::string kAmbientFragment = std::string(kOtherLights) + R"(
uniform float exponent0;
uniform vec3 subemissive;
uniform vec3 subambient;
uniform sampler2D diffuseTex;
varying vec2 uv;
varying vec3 a;

void main()
{
    vec4 t = texture2D(diffuseTex, uv);
    gl_FragColor = vec4(t.rgb * a * subemissive + otherLights(normalize(wNormal), t, false), 1.0);
}
)";

// 17. Ambient pass of a normal-mapped surface: the normal map on unit 1
// turns the lights the pass adds.
const std::string kAmbientNormalMapFragment = std::string(kOtherLights) + R"(
uniform float exponent0;
uniform vec3 subemissive;
uniform vec3 subambient;
uniform sampler2D diffuseTex;
uniform sampler2D NormalMap;
varying vec2 uv;
varying vec3 a;

void main()
{
    vec4 t = texture2D(diffuseTex, uv);
    vec3 N = normalize(expand(texture2D(NormalMap, uv).xyz));
    gl_FragColor = vec4(t.rgb * a * subemissive + otherLights(N, t, true), 1.0);
}
)";

// 9. Ambient pass with a screen-projected texture, vertex program.
const char* const kAmbientReflectVertex = R"(
uniform mat4 texturemat;
uniform vec3 ambient;
uniform mat4 wvp;
uniform mat4 wMat;
varying vec2 uv;
varying vec3 a;
varying vec4 screenPos;
varying vec4 wp;
varying vec3 wNormal;

void main()
{
    const mat4 S = mat4(0.5, 0.0, 0.0, 0.0,  0.0, -0.5, 0.0, 0.0,  0.0, 0.0, 0.5, 0.0,  0.5, 0.5, 0.5, 1.0);
    gl_Position = wvp * gl_Vertex;
    uv = (texturemat * vec4(gl_MultiTexCoord0.xy, 0.0, 1.0)).xy;
    a = ambient;
    screenPos = S * gl_Position;
    wp = wMat * gl_Vertex;
    wNormal = (wMat * vec4(gl_Normal, 0.0)).xyz;
}
)";

// 10. Ambient pass with a screen-projected texture (the reflection) added,
// and the lights that cast no shadow.
const std::string kAmbientReflectFragment = std::string(kOtherLights) + R"(
uniform float exponent0;
uniform vec3 subemissive;
uniform vec3 subdiffuse;
uniform vec3 subambient;
uniform sampler2D diffuseTex;
uniform sampler2D ssaoTex;
varying vec2 uv;
varying vec3 a;
varying vec4 screenPos;

void main()
{
    vec3 r = texture2D(ssaoTex, screenPos.xy / screenPos.w).rgb;
    vec4 t = texture2D(diffuseTex, uv);
    gl_FragColor = vec4(t.rgb * a * subemissive + r * exponent0 + otherLights(normalize(wNormal), t, false), 1.0);
}
)";

// 11. Glass x2, vertex program.
const char* const kGlassX2Vertex = R"(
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
)";

// 12. Glass x2, fragment program: the surroundings from a cube map, more
// opaque towards grazing angles.
const char* const kGlassX2Fragment = R"(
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
)";

// 13. Dark light, vertex program.
const char* const kDarkLightVertex = R"(
uniform mat4 world;
uniform mat4 viewProj;
uniform vec3 eyePositionWorld;
varying vec3 N;
varying vec3 V;
varying vec2 uv;

void main()
{
    vec4 worldPos = world * gl_Vertex;
    gl_Position = viewProj * worldPos;
    N = normalize((world * vec4(gl_Normal, 0.0)).xyz);
    V = normalize(eyePositionWorld - worldPos.xyz);
    uv = gl_MultiTexCoord0.xy;
}
)";

// 14. Dark light, fragment program: the emissive colour through the light
// texture, slightly darker at grazing angles.
const char* const kDarkLightFragment = R"(
uniform vec4 emissive;
uniform float blend;
uniform sampler2D ReflectTex;
varying vec3 N;
varying vec3 V;
varying vec2 uv;

void main()
{
    float v = mix(0.8, 1.0, dot(V, N));
    vec3 c = texture2D(ReflectTex, uv).rgb;
    gl_FragColor = vec4(emissive.rgb * c * v, c.r * v);
}
)";

// Nine blur taps, three texels apart, weights 1 2 3 4 5 4 3 2 1 over 25.
const char* const kGlowWeights = R"(
const float BLUR_RADIUS = 3.0;
float glowWeight(int k)
{
    return (5.0 - abs(float(k))) / 25.0;
}
)";

// 15. Glow, horizontal blur of the glow map.
const std::string kGlowA = std::string(kGlowWeights) + R"(
uniform sampler2D scene;
uniform vec4 invTexSize;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    float step = BLUR_RADIUS * invTexSize.x;
    vec4 sum = vec4(0.0);
    for (int k = -4; k <= 4; ++k)
        sum += glowWeight(k) * texture2D(scene, vec2(uv.x + float(k) * step, uv.y));
    gl_FragColor = sum;
}
)";

// 16. Glow, vertical blur and the halo added on top of the scene.
const std::string kGlowB = std::string(kGlowWeights) + R"(
uniform sampler2D scene;
uniform sampler2D blurX;
uniform sampler2D glowMap;
uniform vec4 invTexSize;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    float step = BLUR_RADIUS * invTexSize.y;
    vec4 blurred = vec4(0.0);
    for (int k = -4; k <= 4; ++k)
        blurred += glowWeight(k) * texture2D(blurX, vec2(uv.x, uv.y + float(k) * step));
    vec4 glow = texture2D(glowMap, uv);
    vec4 base = texture2D(scene, uv);
    gl_FragColor = max(4.0 * blurred - 4.0 * glow, 0.0) + base;
}
)";

} // namespace

void ZelGpuEffectManager::buildSnippets()
{
    m_snippets = {
        kShadowFilter,         kExpand,           kFilterDefine,         kLightVertex,
        kLightFragment,        kLightNormalMapFragment, kAmbientVertex, kAmbientFragment,
        kAmbientReflectVertex, kAmbientReflectFragment, kGlassX2Vertex, kGlassX2Fragment,
        kDarkLightVertex,      kDarkLightFragment, kGlowA,               kGlowB,
        kAmbientNormalMapFragment,
    };
}

const std::vector<ZelGpuEffectManager::ProgramSpec>& ZelGpuEffectManager::programTable()
{
    static const std::vector<ProgramSpec> table = {
        {"zel_ch_vp", 0, "diffuse_vs", {4}},
        {"zel_ch_fp", 1, "diffuse_ps", {1, 5}},
        {"zel_ambient_ch_vp", 0, "ambient_vs", {7}},
        {"zel_ambient_ch_fp", 1, "ambient_ps", {8}},
        {"zel_chn_vp", 0, "diffuse_vs", {4}},
        {"zel_chn_fp", 1, "diffuse_ps", {2, 3, 1, 6}},
        {"zel_ambient_chn_vp", 0, "ambient_vs", {7}},
        {"zel_ambient_chn_fp", 1, "ambient_ps", {17}},
        {"zel_chr_vp", 0, "diffuse_vs", {4}},
        {"zel_chr_fp", 1, "diffuse_ps", {1, 5}},
        {"zel_ambient_chr_vp", 0, "ambient_vs", {9}},
        {"zel_ambient_chr_fp", 1, "ambient_ps", {10}},
        {"zel_chrn_vp", 0, "diffuse_vs", {4}},
        {"zel_chrn_fp", 1, "diffuse_ps", {2, 3, 1, 6}},
        {"zel_ambient_chrn_vp", 0, "ambient_vs", {9}},
        {"zel_ambient_chrn_fp", 1, "ambient_ps", {10}},
        {"zel_glass_x2_vp", 0, "main_vs", {11}},
        {"zel_glass_x2_fp", 1, "main_ps", {12}},
        {"zel_dark_light_vp", 0, "main_vs", {13}},
        {"zel_dark_light_fp", 1, "main_ps", {14}},
        {"zel_glow_fp_a", 1, "GlowA_fp", {15}},
        {"zel_glow_fp_b", 1, "GlowB_fp", {16}},
    };
    return table;
}

std::string ZelGpuEffectManager::sourceOf(const ProgramSpec& spec) const
{
    std::string source;
    for (int number : spec.snippets)
        source += snippet(number);
    return source;
}
