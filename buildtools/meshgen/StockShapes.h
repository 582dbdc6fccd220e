// The stock shapes: one closed UV topology (two poles and 64 rings of 128 vertices) that every
// shape shares, and the profile of each shape that places the rings. Modelled in a cube of size
// 128 centred on the origin, faces counter-clockwise seen from outside.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace meshgen {

constexpr int kSegments = 128; // vertices per ring
constexpr int kRings = 64;
constexpr int kVertices = kSegments * kRings + 2; // 8194
constexpr int kFaces = 2 * kSegments * kRings;    // 16384

enum class Shape { Sphere, Cylinder, Box, Cone };

using Point = std::array<float, 3>;
using Face = std::array<int32_t, 3>;

// Vertex 0 is the top pole, then the rings from the top, then the bottom pole.
std::vector<Point> ShapeVertices(Shape shape);
std::vector<Face> SharedFaces();

} // namespace meshgen
