// Mesh kernel benchmark on bumpy revolved spheres of 100k and 1M faces: one decimation pass next
// to meshoptimizer's meshopt_simplify brought to the same face count (time, and the symmetric
// Hausdorff distance of each result to the source surface), and welding an exploded mesh next to
// meshopt_generateVertexRemap with its remap applied (time, and the vertices each keeps). Three
// runs each; the speed ratios ours / meshoptimizer of the runs' medians come last.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/common/BenchMeshOpt.h"
#include "geometry/kernels/MeshKernels.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/ObjectDuplication.h"
#include "materials/shader/Shader.h"

namespace {
using bench::BumpySphere;
using bench::Clock;
using bench::Indexed;
using bench::IndexedOf;
using bench::Median;
using bench::MeshOf;
using bench::Millis;
// Divides the printed Hausdorff distances, so they read as fractions of the sphere's radius.
constexpr double kRadius = bench::kBumpyRadius;

// ---- Distance from a point to a mesh surface through its face tree ----
double Dot(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Squared distance from p to the triangle abc (closest point by Voronoi regions).
double PointTriangle2(const double* p, const OSIVector3& A, const OSIVector3& B,
                      const OSIVector3& C) {
    const double a[3] = {A.x, A.y, A.z}, b[3] = {B.x, B.y, B.z}, c[3] = {C.x, C.y, C.z};
    const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double ac[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double ap[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    double q[3];
    // Sets q to the point a + s * ab + t * ac: (0, 0) is corner A, (1, 0) is B and (0, 1) is C.
    auto at = [&](double s, double t) {
        for (int i = 0; i < 3; ++i)
            q[i] = a[i] + s * ab[i] + t * ac[i];
    };
    // These six projections of p, taken from each corner onto ab and ac, are enough for every
    // region test and division below.
    const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    const double bp[3] = {p[0] - b[0], p[1] - b[1], p[2] - b[2]};
    const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    const double cp[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    // Unnormalised barycentric weights of p's projection onto the plane; one that is zero or less
    // puts p on or beyond the edge facing that corner. For A (0,0,0), B (1,0,0), C (0,1,0) and p
    // (0.25, 0.25, h) they come to 0.5, 0.25 and 0.25.
    const double va = d3 * d6 - d5 * d4, vb = d5 * d2 - d1 * d6, vc = d1 * d4 - d3 * d2;
    // Corners are tried first, then edges, then the inside. On the edges, d1 - d3 is the squared
    // length of ab and d2 - d6 that of ac, so the quotients run from 0 at A to 1 at the far
    // corner.
    if (d1 <= 0 && d2 <= 0)
        at(0, 0);
    else if (d3 >= 0 && d4 <= d3)
        at(1, 0);
    else if (d6 >= 0 && d5 <= d6)
        at(0, 1);
    else if (vc <= 0 && d1 >= 0 && d3 <= 0)
        at(d1 / (d1 - d3), 0);
    else if (vb <= 0 && d2 >= 0 && d6 <= 0)
        at(0, d2 / (d2 - d6));
    else if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) {
        // d4 - d3 measures p along bc from B and d5 - d6 measures it back from C; their sum is the
        // squared length of bc. With A (0,0,0), B (1,0,0), C (0,1,0) and p (1,1,0) both are 1, so
        // w is 0.5 and q is the middle of the edge.
        const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        for (int i = 0; i < 3; ++i)
            q[i] = b[i] + w * (c[i] - b[i]);
    } else {
        // p projects inside the triangle here, so the weights are scaled to add up to 1; the share
        // of A is implied by the other two.
        const double den = 1.0 / (va + vb + vc);
        at(vb * den, vc * den);
    }
    const double d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
    return Dot(d, d);
}

// Squared distance from p to the box, 0 when p is inside. Nothing within the box can be nearer
// than this, which is what lets DistanceToSurface skip whole subtrees.
double PointBox2(const double* p, const OSIBox3& b) {
    const double lo[3] = {b.min.x, b.min.y, b.min.z}, hi[3] = {b.max.x, b.max.y, b.max.z};
    double s = 0;
    for (int i = 0; i < 3; ++i) {
        // How far p lies outside the box on this axis: for a range of 0 to 2, p at 5 gives 3, at
        // -1 gives 1 and at 1 gives 0.
        const double e = p[i] < lo[i] ? lo[i] - p[i] : p[i] > hi[i] ? p[i] - hi[i] : 0.0;
        s += e * e;
    }
    return s;
}

// Depth-first search with its own stack, keeping the best squared distance and taking one root at
// the end. The root must not be null, since its box is read at once; a tree without faces gives
// infinity.
double DistanceToSurface(const BoxTree* root, const double* p) {
    double best = HUGE_VAL;
    std::vector<const BoxTree*> stack{root};
    while (!stack.empty()) {
        const BoxTree* n = stack.back();
        stack.pop_back();
        // Tested when the node is popped, not when it is pushed, because best may have shrunk in
        // between while the nearer sibling was searched.
        if (PointBox2(p, n->box) >= best) continue;
        for (const MeshFace* f = n->faces; f; f = f->chain)
            best = std::min(best, PointTriangle2(p, f->corner[0].vertex->position,
                                                 f->corner[1].vertex->position,
                                                 f->corner[2].vertex->position));
        // The nearer child last, so it is searched first.
        const BoxTree* a = n->first;
        const BoxTree* b = n->second;
        // After the swap b is the nearer child. Reaching near faces early shrinks best sooner, so
        // more of the far side is skipped; the order changes the time, not the result.
        if (a && b && PointBox2(p, a->box) < PointBox2(p, b->box)) std::swap(a, b);
        if (a) stack.push_back(a);
        if (b) stack.push_back(b);
    }
    return std::sqrt(best);
}

// The largest distance from the vertices and face centres of `from` (every `stride`-th) to the
// surface of `to`.
double OneSided(Object* from, Object* to, int stride) {
    // The tree must exist before the first FaceTree() call below and is released before returning,
    // so each call builds its own.
    to->BuildFaceTree(0);
    double worst = 0;
    int i = 0;
    for (const MeshVertex* v = from->vertices; v; v = v->next, ++i) {
        // The counter advances in the loop header, so skipped vertices still count: a stride of 8
        // takes numbers 0, 8, 16 and so on.
        if (i % stride) continue;
        const double p[3] = {v->position.x, v->position.y, v->position.z};
        worst = std::max(worst, DistanceToSurface(to->FaceTree(), p));
    }
    i = 0;
    for (const MeshFace* f = from->faces; f; f = f->next, ++i) {
        if (i % stride) continue;
        // Face centres are sampled too because a coarse mesh can have its corners on the other
        // surface while its flat faces cut across the bumps between them.
        double p[3] = {0, 0, 0};
        for (const MeshCorner& c : f->corner) {
            p[0] += c.vertex->position.x / 3.0;
            p[1] += c.vertex->position.y / 3.0;
            p[2] += c.vertex->position.z / 3.0;
        }
        worst = std::max(worst, DistanceToSurface(to->FaceTree(), p));
    }
    to->FreeFaceTree();
    return worst;
}

// Both directions are needed: a mesh that lost a bump may lie close to the source everywhere, yet
// the source's bump is far from it. Only the source is thinned by the stride, and as points are
// sampled the result can fall short of the true maximum.
double Hausdorff(Object* a, Object* source, int sourceStride) {
    return std::max(OneSided(a, source, 1), OneSided(source, a, sourceStride));
}

// Our decimation runs before the peer in each round because its face count is the peer's target.
// The meshes made here, including those the kernels return, are deleted here.
void Run(int32_t rings, int32_t points, bench::Ratios* ratios) {
    Mesh* source = BumpySphere(rings, points);
    const Indexed src = IndexedOf(source);
    const size_t faces = src.indices.size() / 3;
    std::printf("\n== bumpy sphere: %zu vertices, %zu faces\n", src.positions.size() / 3, faces);

    double ours[3], peer[3], oursWeld[3], peerWeld[3];
    int32_t ourFaces = 0;
    std::vector<unsigned> simplified;
    size_t peerFaces = 0;
    for (int run = 0; run < 3; ++run) {
        auto t0 = Clock::now();
        Mesh* d = DecimateMesh(source, 0);
        ours[run] = Millis(t0, Clock::now());
        // Counting and deleting happen after the clock is read, so neither is part of our time.
        ourFaces = d->CountFaces(false);
        delete d;
        t0 = Clock::now();
        peerFaces = bench::PeerSimplify(src, size_t(ourFaces), &simplified);
        peer[run] = Millis(t0, Clock::now());
        std::printf("run %d  decimate: ours %8.1f ms -> %d faces   meshopt_simplify %8.1f ms -> "
                    "%zu faces\n",
                    run + 1, ours[run], ourFaces, peer[run], peerFaces);
    }
    {
        // Distances once: both results are the same in every run.
        Mesh* d = DecimateMesh(source, 0);
        // Joins the source's positions with the indices the last timed run left in simplified, so
        // this must follow the loop above.
        Mesh* m = MeshOf(Indexed{src.positions, simplified});
        // Every source point searches the result's tree, so the larger sphere is sampled 1 in 8 to
        // bound the time, the smaller one in full.
        const int stride = faces > 200000 ? 8 : 1;
        std::printf("Hausdorff distance to the source / radius (source sampled 1 in %d): "
                    "ours %.6f   meshopt %.6f\n",
                    stride, Hausdorff(d, source, stride) / kRadius,
                    Hausdorff(m, source, stride) / kRadius);
        delete d;
        delete m;
    }

    Mesh* loose = ExplodeMesh(source);
    // Converted once before the timing, so the peer is not charged for reading our mesh structure.
    const Indexed flat = IndexedOf(loose);
    Indexed welded;
    for (int run = 0; run < 3; ++run) {
        auto t0 = Clock::now();
        Mesh* w = WeldMesh(loose);
        oursWeld[run] = Millis(t0, Clock::now());
        const int32_t kept = w->CountVertices(false);
        delete w;
        t0 = Clock::now();
        const size_t unique = bench::PeerWeld(flat, &welded);
        peerWeld[run] = Millis(t0, Clock::now());
        std::printf("run %d  weld %zu vertices: ours %8.1f ms -> %d kept   "
                    "meshopt_generateVertexRemap and remap %8.1f ms -> %zu unique\n",
                    run + 1, flat.positions.size() / 3, oursWeld[run], kept, peerWeld[run], unique);
    }
    delete loose;
    delete source;

    const std::string size = std::to_string(faces) + " faces";
    // Ours goes first and the peer second, which sets the direction of the ratio.
    ratios->AddTimes("decimate, " + size, "meshopt_simplify", Median(ours), Median(peer));
    ratios->AddTimes("weld, " + size, "meshopt_generateVertexRemap", Median(oursWeld),
                     Median(peerWeld));
}
} // namespace

int main() {
    // Both types are registered before Run makes its first mesh.
    Mesh::RegisterType();
    Shader::RegisterType(); // copies take over their source's material
    bench::Ratios ratios;
    Run(250, 202, &ratios);  // 100 000 faces
    Run(1000, 502, &ratios); // 1 000 000 faces
    ratios.Print();
    return 0;
}
