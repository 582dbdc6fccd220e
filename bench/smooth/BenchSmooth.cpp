// The smooth FX at amount 0.5, one Jacobi step of the uniform Laplacian damped by 0.5 (the
// saved positions read, each vertex moved half way to the mean of its neighbours, then the face
// and vertex normals), on closed tori of 100k and 1M faces, next to OpenMesh's Jacobi Laplace
// smoother (uniform weights, C0, one iteration, its own damping of 0.5) and a plain loop over
// a neighbour table. The three must agree within float rounding; three runs each, taken in
// turns; the last lines are ours/peer ratios.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Smoother/JacobiLaplaceSmootherT.hh>

#include "bench/BenchSupport.h"
#include "bench/common/BenchMeshes.h"
#include "geometry/mesh/Mesh.h"
#include "tools/fx/FXSmooth.h"

namespace {

using OMesh = OpenMesh::TriMesh_ArrayKernelT<>;

// `around` x `rings` vertices on a torus of radii 100 and 30, quads split in two: every vertex
// in a closed fan of six faces.
bench::Indexed MakeTorus(int around, int rings) {
    bench::Indexed t;
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < around; ++k) {
            const double a = 2 * M_PI * k / around, b = 2 * M_PI * r / rings;
            const double d = 100 + 30 * std::cos(b);
            // A little unevenness, so the smoothing has work to do.
            const double wobble = 1.0 + 0.05 * std::sin(7 * a + 3 * b);
            t.positions.insert(t.positions.end(),
                               {float(d * std::cos(a) * wobble), float(30 * std::sin(b) * wobble),
                                float(d * std::sin(a) * wobble)});
        }
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < around; ++k) {
            const int r1 = (r + 1) % rings, k1 = (k + 1) % around;
            const unsigned a = unsigned(r * around + k), b = unsigned(r * around + k1),
                           c = unsigned(r1 * around + k), d = unsigned(r1 * around + k1);
            t.indices.insert(t.indices.end(), {a, c, d, a, d, b});
        }
    return t;
}

OSIVector3 PointOf(const bench::Indexed& t, size_t i) {
    return {t.positions[3 * i], t.positions[3 * i + 1], t.positions[3 * i + 2]};
}

void PeerMesh(const bench::Indexed& t, OMesh& om) {
    std::vector<OMesh::VertexHandle> h;
    for (size_t i = 0; i < t.positions.size() / 3; ++i)
        h.push_back(om.add_vertex(OMesh::Point(t.positions[3 * i], t.positions[3 * i + 1],
                                               t.positions[3 * i + 2])));
    for (size_t i = 0; i < t.indices.size(); i += 3)
        om.add_face(h[t.indices[i]], h[t.indices[i + 1]], h[t.indices[i + 2]]);
}

// The neighbours of every vertex, each once, in a flat table.
struct Neighbours {
    std::vector<int> start, list;
};
Neighbours NeighbourTable(const bench::Indexed& t) {
    std::vector<std::vector<int>> n(t.positions.size() / 3);
    for (size_t i = 0; i < t.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            const int a = int(t.indices[i + size_t(k)]), b = int(t.indices[i + size_t((k + 1) % 3)]);
            n[size_t(a)].push_back(b);
            n[size_t(b)].push_back(a);
        }
    Neighbours out;
    for (std::vector<int>& v : n) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
        out.start.push_back(int(out.list.size()));
        out.list.insert(out.list.end(), v.begin(), v.end());
    }
    out.start.push_back(int(out.list.size()));
    return out;
}

} // namespace

int main() {
    Mesh::RegisterType();
    bench::Ratios ratios;
    for (auto [around, rings] : {std::pair{250, 200}, std::pair{1000, 500}}) {
        const bench::Indexed torus = MakeTorus(around, rings);
        const size_t count = torus.positions.size() / 3;
        const Neighbours table = NeighbourTable(torus);
        Mesh* ours = bench::MeshOf(torus);
        if (!ours) return 1;
        for (MeshVertex* v = ours->vertices; v; v = v->next) v->colour = 0xFF808080u; // free
        OMesh peer;
        PeerMesh(torus, peer);
        const size_t faces = torus.indices.size() / 3;
        const std::string size = std::to_string(faces / 1000) + "k faces";
        std::printf("torus of %zu vertices, %zu faces\n", count, faces);

        FXSmooth smooth;
        ToolContext c;
        c.object = ours;
        c.viewRotation.SetIdentity();
        c.currentUnit.x = 0.5f;
        (void)smooth.MouseDown(&c);
        std::vector<OSIVector3> plain(count);
        const std::vector<double> t = bench::Medians3({
            [&] {
                const auto from = bench::Clock::now();
                (void)smooth.MouseDrag(&c);
                return bench::Seconds(from);
            },
            [&] {
                // A fresh copy each run, so every run smooths the same shape.
                size_t i = 0;
                for (auto vh : peer.vertices()) {
                    const OSIVector3 p = PointOf(torus, i++);
                    peer.set_point(vh, OMesh::Point(p.x, p.y, p.z));
                }
                const auto from = bench::Clock::now();
                OpenMesh::Smoother::JacobiLaplaceSmootherT<OMesh> smoother(peer);
                smoother.initialize(OpenMesh::Smoother::SmootherT<OMesh>::Tangential_and_Normal,
                                    OpenMesh::Smoother::SmootherT<OMesh>::C0);
                smoother.smooth(1);
                return bench::Seconds(from);
            },
            [&] {
                const auto from = bench::Clock::now();
                for (size_t v = 0; v + 1 < table.start.size(); ++v) {
                    OSIVector3 sum{0, 0, 0};
                    const int first = table.start[v], last = table.start[v + 1];
                    for (int j = first; j < last; ++j) {
                        const OSIVector3 q = PointOf(torus, size_t(table.list[size_t(j)]));
                        sum.x += q.x;
                        sum.y += q.y;
                        sum.z += q.z;
                    }
                    const float n = float(last - first);
                    const OSIVector3 p = PointOf(torus, v);
                    plain[v] = {p.x + (sum.x / n - p.x) * 0.5f, p.y + (sum.y / n - p.y) * 0.5f,
                                p.z + (sum.z / n - p.z) * 0.5f};
                }
                return bench::Seconds(from);
            },
        });
        // Agreement: the largest distance between any two of the three results.
        double worstPeer = 0, worstPlain = 0;
        size_t i = 0;
        auto vh = peer.vertices().begin();
        for (MeshVertex* v = ours->vertices; v; v = v->next, ++i, ++vh) {
            const OMesh::Point q = peer.point(*vh);
            worstPeer = std::max(worstPeer, double(std::hypot(v->position.x - q[0],
                                                             v->position.y - q[1],
                                                             v->position.z - q[2])));
            worstPlain = std::max(worstPlain, double(std::hypot(v->position.x - plain[i].x,
                                                               v->position.y - plain[i].y,
                                                               v->position.z - plain[i].z)));
        }
        std::printf("smooth %-11s ours %8.2f ms   OpenMesh %8.2f ms   plain loop %8.2f ms\n",
                    size.c_str(), t[0] * 1e3, t[1] * 1e3, t[2] * 1e3);
        std::printf("  largest difference (size 260): OpenMesh %.3g, plain loop %.3g\n",
                    worstPeer, worstPlain);
        if (worstPeer > 1e-3 || worstPlain > 1e-3) {
            std::printf("the results disagree\n");
            return 1;
        }
        ratios.AddTimes("smooth at 0.5, " + size, "OpenMesh", t[0], t[1]);
        ratios.AddTimes("smooth at 0.5, " + size, "plain loop", t[0], t[2]);
        delete ours;
    }
    ratios.Print();
    return 0;
}
