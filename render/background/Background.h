// What a view ray that no surface stops sees: the World's background along it with the smoke
// volumes between its origin and its far point composited over it.
#pragma once

// The background seen from `origin` along `direction` (render space, any length), with the
// volumes from the origin to the far point origin + 32000 x direction over it. The far point is
// measured from the ray's own origin, so orthographic and secondary rays see the smoke of their
// own line.
void BackgroundAlongRay(const float origin[3], const float direction[3], float colour[3]);
