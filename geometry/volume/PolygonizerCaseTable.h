// The marching-cubes case table of the polygoniser: 256 rows of 16 bytes, one per pattern of
// inside corners, generated from the face rule instead of typed in.
//
// Corner bit k of a case index: 0 (x,y,z), 1 (x+1,y,z), 2 (x+1,y,z+1), 3 (x,y,z+1), 4-7 the
// same four one layer up. Edges: 0 corners 0-1, 1 3-2, 2 0-3, 3 1-2, 4 4-5, 5 7-6, 6 4-7,
// 7 5-6, 8 0-4, 9 1-5, 10 2-6, 11 3-7.
// Row byte 0: triangle count in the low four bits, 0x10/0x20/0x40 when edge 5/7/10 crosses;
// bytes 1-15: three edge numbers per triangle, wound counter-clockwise seen from outside.
#pragma once
#include <cstdint>

struct PolygonizerCaseRow {
    uint8_t bytes[16];

    int TriangleCount() const { return bytes[0] & 0x0F; }
    const uint8_t* Triangles() const { return bytes + 1; }
};

constexpr int kPolygonizerCaseCount = 256;
constexpr uint8_t kCaseEdge5 = 0x10;
constexpr uint8_t kCaseEdge7 = 0x20;
constexpr uint8_t kCaseEdge10 = 0x40;

// The table, built on first use.
const PolygonizerCaseRow* PolygonizerCaseTable();

// The corners (bit numbers) an edge joins, and the unit-cube position of a corner.
void PolygonizerEdgeCorners(int edge, int* a, int* b);
void PolygonizerCornerPosition(int corner, int position[3]);
