// Planar triangulation benchmark: star, spiral and comb polygons of 10 to 10^4 corners (the comb
// also of 10^5: its long teeth make tall thin triangles across the whole polygon), triangulated
// by the polygon triangulator alone and followed by the Delaunay flips, next to a constrained
// Delaunay triangulation of the same polygon by CGAL (with the faces inside the polygon marked,
// so both sides hand back the polygon's triangles). Prints milliseconds per polygon, the median
// of three runs, then the ours / CGAL speed ratios. Given a shape and optionally a corner count
// ("star 10000"), runs only those lines, for profiling.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "geometry/triangulate/DelaunayFlip.h"
#include "geometry/triangulate/PolygonTriangulator.h"
#include "tests/fixtures/TestPolygons.h"

#ifdef QV_HAVE_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#endif

namespace {
using triangtest::P2;

// Milliseconds per call of `work`, repeated until at least 0.2 s have passed; median of three.
double TimeMs(const std::function<size_t()>& work, size_t* faces) {
    return bench::Median3(
        [&] { return bench::SecondsPerCall([&] { *faces = work(); }, 0.2) * 1e3; });
}

size_t Ours(const std::vector<P2>& poly, bool flips) {
    std::deque<MeshVertex> vertices(poly.size());
    PolygonTriangulator t;
    for (size_t i = 0; i < poly.size(); ++i) {
        vertices[i].work[0] = poly[i].x;
        vertices[i].work[1] = poly[i].y;
        t.AddVertex(&vertices[i]);
    }
    MeshFace* faces = nullptr;
    if (t.TriangulatePlanar(&faces)) return 0;
    if (flips && DelaunayFlipFaces(faces)) return 0;
    size_t n = 0;
    for (MeshFace* f = faces; f; f = f->next)
        ++n;
    FaceListFree(&faces);
    return n;
}

#ifdef QV_HAVE_CGAL
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_2<K>;
using Fbi = CGAL::Triangulation_face_base_with_info_2<int, K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K, Fbi>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;

// Inserts the polygon's edges as constraints, then marks the faces inside by a walk from the
// infinite face that flips parity at every constrained edge; returns the count inside.
size_t Cgal(const std::vector<P2>& poly) {
    CDT cdt;
    std::vector<K::Point_2> points;
    points.reserve(poly.size());
    for (const P2& p : poly)
        points.emplace_back(p.x, p.y);
    cdt.insert_constraint(points.begin(), points.end(), true);
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f)
        f->info() = -1;
    std::vector<std::pair<CDT::Face_handle, int>> stack{{cdt.infinite_face(), 0}};
    size_t inside = 0;
    while (!stack.empty()) {
        auto [f, level] = stack.back();
        stack.pop_back();
        if (f->info() != -1) continue;
        f->info() = level;
        if (level % 2 == 1) ++inside;
        for (int i = 0; i < 3; ++i) {
            CDT::Face_handle n = f->neighbor(i);
            if (n->info() == -1)
                stack.push_back({n, cdt.is_constrained(CDT::Edge(f, i)) ? level + 1 : level});
        }
    }
    return inside;
}
#endif
} // namespace

int main(int argc, char** argv) {
    const std::string onlyShape = argc > 1 ? argv[1] : "";
    const int onlySize = argc > 2 ? std::atoi(argv[2]) : 0;
    std::mt19937 rng(42);
    struct Row {
        std::string name;
        double plain, flipped, peer;
    };
    std::vector<Row> rows;
    std::printf("%-14s %6s %12s %14s %12s\n", "polygon", "faces", "ours ms", "ours+flips ms",
                "CGAL ms");
    for (const char* shape : {"star", "spiral", "comb"}) {
        const std::string s = shape;
        for (int n : {10, 100, 1000, 10000, 100000}) {
            if (n == 100000 && s != "comb") continue;
            const std::vector<P2> poly = s == "star"     ? triangtest::StarPolygon(n, rng)
                                         : s == "spiral" ? triangtest::SpiralPolygon(n)
                                                         : triangtest::CombPolygon(n);
            // Made before the choice, so each star is the same whichever lines run.
            if (!onlyShape.empty() && (onlyShape != s || (onlySize && onlySize != n))) continue;
            size_t faces = 0, flippedFaces = 0, peerFaces = 0;
            Row r{s + " " + std::to_string(poly.size()), 0, 0, 0};
            r.plain = TimeMs([&] { return Ours(poly, false); }, &faces);
            r.flipped = TimeMs([&] { return Ours(poly, true); }, &flippedFaces);
#ifdef QV_HAVE_CGAL
            r.peer = TimeMs([&] { return Cgal(poly); }, &peerFaces);
#endif
            std::printf("%-14s %6zu %12.4f %14.4f %12.4f%s\n", r.name.c_str(), faces, r.plain,
                        r.flipped, r.peer,
                        peerFaces && peerFaces != faces ? "  (face counts differ)" : "");
            rows.push_back(r);
        }
    }
#ifdef QV_HAVE_CGAL
    bench::Ratios ratios;
    for (const Row& r : rows) {
        ratios.AddTimes(r.name, "CGAL constrained Delaunay", r.plain, r.peer);
        ratios.AddTimes(r.name + ", with flips", "CGAL constrained Delaunay", r.flipped, r.peer);
    }
    ratios.Print();
#else
    std::printf("\nCGAL: not built in\n");
#endif
    return 0;
}
