#version 120
// Full-screen quad of the ambient occlusion: texture coordinate (y down) and
// the view-space ray to the far plane through the pixel. farCorner is the
// view-space top-right corner of the far plane.
uniform mat4 worldViewProj;
uniform vec3 farCorner;
varying vec2 uv;
varying vec3 ray;

void main()
{
    gl_Position = worldViewProj * gl_Vertex;
    uv = gl_MultiTexCoord0.xy;
    vec2 ndc = vec2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
    ray = farCorner * vec3(ndc, 1.0);
}
