// Builds the case table from the face rule: on each face of the cell the crossing edges pair up
// into segments that cut off runs of inside corners (two inside corners on a diagonal make two
// segments, so they never connect across a face); the segments of the six faces join into
// closed cycles, each a polygon split into a fan of triangles. Every segment is directed so
// that its inside corners lie on its right seen from outside the cell, which winds the polygons
// counter-clockwise seen from the outside of the solid.
#include "geometry/volume/PolygonizerCaseTable.h"

#include <array>
#include <cstddef>
#include <vector>

namespace {
constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                               {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
constexpr int kEdge[12][2] = {{0, 1}, {3, 2}, {0, 3}, {1, 2}, {4, 5}, {7, 6},
                              {4, 7}, {5, 6}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// The faces as corner cycles, with their outward normals.
struct Face {
    int corners[4];
    int normal[3];
};
constexpr Face kFaces[6] = {
    {{0, 1, 2, 3}, {0, -1, 0}}, {{4, 5, 6, 7}, {0, 1, 0}},  {{0, 1, 5, 4}, {0, 0, -1}},
    {{3, 2, 6, 7}, {0, 0, 1}},  {{0, 3, 7, 4}, {-1, 0, 0}}, {{1, 2, 6, 5}, {1, 0, 0}},
};

int EdgeBetween(int a, int b) {
    for (int e = 0; e < 12; ++e) {
        if ((kEdge[e][0] == a && kEdge[e][1] == b) || (kEdge[e][0] == b && kEdge[e][1] == a))
            return e;
    }
    return -1;
}

// Twice the edge midpoint, so everything stays in integers.
std::array<int, 3> Mid2(int edge) {
    std::array<int, 3> m{};
    for (int k = 0; k < 3; ++k)
        m[size_t(k)] = kCorner[kEdge[edge][0]][k] + kCorner[kEdge[edge][1]][k];
    return m;
}

// Segment from edge `from` to edge `to`, on a face, cutting off `inside`.
struct Segment {
    int from, to;
};

// Directs the segment between edges a and b so that the inside corner lies on its right seen
// from outside the face: ((b - a) x (corner - a)) . normal < 0.
Segment Direct(int a, int b, int corner, const int normal[3]) {
    const std::array<int, 3> pa = Mid2(a), pb = Mid2(b);
    int d[3], c[3];
    for (int k = 0; k < 3; ++k) {
        d[k] = pb[size_t(k)] - pa[size_t(k)];
        c[k] = 2 * kCorner[corner][k] - pa[size_t(k)];
    }
    const int cross[3] = {d[1] * c[2] - d[2] * c[1], d[2] * c[0] - d[0] * c[2],
                          d[0] * c[1] - d[1] * c[0]};
    const int dot = cross[0] * normal[0] + cross[1] * normal[1] + cross[2] * normal[2];
    return dot < 0 ? Segment{a, b} : Segment{b, a};
}

PolygonizerCaseRow BuildRow(int index) {
    auto inside = [&](int corner) { return (index >> corner) & 1; };
    std::vector<Segment> segments;
    for (const Face& face : kFaces) {
        // Each maximal run of inside corners around the face gives one segment, from the edge
        // entering the run to the edge leaving it.
        int count = 0;
        for (int c : face.corners)
            count += inside(c);
        if (count == 0 || count == 4) continue;
        for (int i = 0; i < 4; ++i) {
            const int c = face.corners[i];
            const int prev = face.corners[(i + 3) % 4];
            if (!inside(c) || inside(prev)) continue; // not the start of a run
            int j = i;
            while (inside(face.corners[(j + 1) % 4]))
                j = (j + 1) % 4;
            const int enter = EdgeBetween(prev, c);
            const int leave = EdgeBetween(face.corners[j], face.corners[(j + 1) % 4]);
            segments.push_back(Direct(enter, leave, c, face.normal));
        }
    }

    PolygonizerCaseRow row{};
    std::vector<bool> used(segments.size(), false);
    int triangles = 0;
    for (size_t s = 0; s < segments.size(); ++s) {
        if (used[s]) continue;
        // Follow the cycle: every crossing edge starts exactly one segment.
        std::vector<int> polygon;
        size_t at = s;
        while (!used[at]) {
            used[at] = true;
            polygon.push_back(segments[at].from);
            for (size_t t = 0; t < segments.size(); ++t) {
                if (!used[t] && segments[t].from == segments[at].to) {
                    at = t;
                    break;
                }
            }
        }
        for (size_t k = 1; k + 1 < polygon.size() && triangles < 5; ++k) {
            uint8_t* tri = row.bytes + 1 + 3 * triangles;
            tri[0] = uint8_t(polygon[0]);
            tri[1] = uint8_t(polygon[k]);
            tri[2] = uint8_t(polygon[k + 1]);
            ++triangles;
        }
    }
    uint8_t head = uint8_t(triangles);
    // The edges this cell owns: 5 (corners 7-6), 7 (5-6), 10 (2-6) cross when corner 6
    // differs from the other end.
    if (inside(7) != inside(6)) head |= kCaseEdge5;
    if (inside(5) != inside(6)) head |= kCaseEdge7;
    if (inside(2) != inside(6)) head |= kCaseEdge10;
    row.bytes[0] = head;
    return row;
}

struct Table {
    PolygonizerCaseRow rows[kPolygonizerCaseCount];
    Table() {
        for (int i = 0; i < kPolygonizerCaseCount; ++i)
            rows[i] = BuildRow(i);
    }
};
} // namespace

const PolygonizerCaseRow* PolygonizerCaseTable() {
    static const Table table;
    return table.rows;
}

void PolygonizerEdgeCorners(int edge, int* a, int* b) {
    *a = kEdge[edge][0];
    *b = kEdge[edge][1];
}

void PolygonizerCornerPosition(int corner, int position[3]) {
    for (int k = 0; k < 3; ++k)
        position[k] = kCorner[corner][k];
}
