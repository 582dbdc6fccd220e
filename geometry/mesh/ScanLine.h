// The scan-line rule of a triangle seen in a view: the corners sorted by y, a point inside when
// low.y <= y < high.y and left <= x < right along its row, and two values carried by the
// corners interpolated linearly at the point. The half-open tests never divide by a zero
// height or width, never hit a triangle without area, and give a point on an edge shared by two
// triangles to one of them. The face pick and the stroke engine's outline test share it.
#pragma once

struct ScanCorner {
    float x = 0.0f, y = 0.0f; // in the view
    float p = 0.0f, q = 0.0f; // the values carried
};

// True when (x, y) lies inside; then p and q are the interpolated values there, else they are
// left as they were.
bool ScanLineInterpolate(ScanCorner a, ScanCorner b, ScanCorner c, float x, float y, float& p,
                         float& q);
