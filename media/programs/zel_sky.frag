#version 120
// Sky dome: a blue gradient from the horizon to the zenith under a drifting
// cloud layer, hazy grey below the horizon.
uniform sampler2D clouds;
uniform float time;
varying vec3 direction;

void main()
{
    vec3 d = normalize(direction);
    float h = d.y;
    const vec3 zenith = vec3(0.18, 0.38, 0.78);
    const vec3 horizon = vec3(0.72, 0.83, 0.95);
    // The dome has no bottom: the view's background (OgreEditorSystem.cpp,
    // kBelowTheHorizon) is this grey too.
    const vec3 ground = vec3(0.55, 0.59, 0.64);
    vec3 sky = h >= 0.0 ? mix(horizon, zenith, pow(h, 0.55))
                        : mix(horizon, ground, clamp(-h * 4.0, 0.0, 1.0));

    // The clouds lie on a plane above the viewer, seen in perspective; they
    // fade out towards the horizon.
    float above = max(h, 0.0);
    vec2 cloudUv = d.xz / (above + 0.12) * 0.3 + vec2(time * 0.004, time * 0.0015);
    float cover = texture2D(clouds, cloudUv).a * smoothstep(0.0, 0.3, above);
    vec3 cloud = mix(vec3(0.98), vec3(0.78, 0.80, 0.86), smoothstep(0.55, 1.0, cover));
    gl_FragColor = vec4(mix(sky, cloud, cover), 1.0);
}
