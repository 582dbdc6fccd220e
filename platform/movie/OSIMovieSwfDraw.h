// Drawing one SWF shape into a frame image, without anti-aliasing: each fill style covers the
// pixels whose centres lie inside the edges that have it on exactly one side (even-odd rule),
// radial gradients by the distance in gradient space; then every edge with a line style is
// stroked as a band of its width with round ends (at least one pixel wide).
#pragma once
#include <cstdint>

class OSIImage;
struct OSISwfFill;
struct OSISwfShape;

// Shape coordinates are twips from the image's top-left corner.
void OSIDrawSwfShape(const OSISwfShape& shape, OSIImage& image);
// A bound on the steps OSIDrawSwfShape takes on an image of that size: the rows each edge
// crosses, the rows and width of each fill style's extent, the pixels each stroke may touch.
int64_t OSISwfDrawWork(const OSISwfShape& shape, int32_t width, int32_t height);
// The colour of a radial fill at a point in twips.
uint32_t OSISwfRadialColour(const OSISwfFill& fill, double x, double y);
