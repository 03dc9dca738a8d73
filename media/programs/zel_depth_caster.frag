#version 120
// Shadow caster of parallel-split shadows: window depth (0 near, 1 far) in red.
void main()
{
    gl_FragColor = vec4(gl_FragCoord.z, gl_FragCoord.z, gl_FragCoord.z, 1.0);
}
