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
#include "geometry/mesh/Mesh.h"
#include "tools/fx/FXSmooth.h"

namespace {

using OMesh = OpenMesh::TriMesh_ArrayKernelT<>;

struct Torus {
    std::vector<OSIVector3> points;
    std::vector<int> corners; // three a face
};

// `around` x `rings` vertices on a torus of radii 100 and 30, quads split in two: every vertex
// in a closed fan of six faces.
Torus MakeTorus(int around, int rings) {
    Torus t;
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < around; ++k) {
            const double a = 2 * M_PI * k / around, b = 2 * M_PI * r / rings;
            const double d = 100 + 30 * std::cos(b);
            // A little unevenness, so the smoothing has work to do.
            const double wobble = 1.0 + 0.05 * std::sin(7 * a + 3 * b);
            t.points.push_back({float(d * std::cos(a) * wobble), float(30 * std::sin(b) * wobble),
                                float(d * std::sin(a) * wobble)});
        }
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < around; ++k) {
            const int r1 = (r + 1) % rings, k1 = (k + 1) % around;
            const int a = r * around + k, b = r * around + k1, c = r1 * around + k,
                      d = r1 * around + k1;
            t.corners.insert(t.corners.end(), {a, c, d, a, d, b});
        }
    return t;
}

Mesh* OurMesh(const Torus& t) {
    Mesh* m = Mesh::Create(int32_t(t.points.size()), int32_t(t.corners.size() / 3));
    if (!m) return nullptr;
    std::vector<MeshVertex*> v;
    size_t i = 0;
    for (MeshVertex* p = m->vertices; p; p = p->next, ++i) {
        p->position = t.points[i];
        p->colour = 0xFF808080u;
        v.push_back(p);
    }
    i = 0;
    for (MeshFace* f = m->faces; f; f = f->next, i += 3)
        for (int k = 0; k < 3; ++k)
            f->corner[k].vertex = v[size_t(t.corners[i + size_t(k)])];
    m->BuildVertexFaceRings();
    m->ComputeFaceNormals();
    m->ComputeVertexNormals();
    return m;
}

void PeerMesh(const Torus& t, OMesh& om) {
    std::vector<OMesh::VertexHandle> h;
    for (const OSIVector3& p : t.points)
        h.push_back(om.add_vertex(OMesh::Point(p.x, p.y, p.z)));
    for (size_t i = 0; i < t.corners.size(); i += 3)
        om.add_face(h[size_t(t.corners[i])], h[size_t(t.corners[i + 1])],
                    h[size_t(t.corners[i + 2])]);
}

// The neighbours of every vertex, each once, in a flat table.
struct Neighbours {
    std::vector<int> start, list;
};
Neighbours NeighbourTable(const Torus& t) {
    std::vector<std::vector<int>> n(t.points.size());
    for (size_t i = 0; i < t.corners.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            const int a = t.corners[i + size_t(k)], b = t.corners[i + size_t((k + 1) % 3)];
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
        const Torus torus = MakeTorus(around, rings);
        const Neighbours table = NeighbourTable(torus);
        Mesh* ours = OurMesh(torus);
        if (!ours) return 1;
        OMesh peer;
        PeerMesh(torus, peer);
        const size_t faces = torus.corners.size() / 3;
        const std::string size = std::to_string(faces / 1000) + "k faces";
        std::printf("torus of %zu vertices, %zu faces\n", torus.points.size(), faces);

        FXSmooth smooth;
        ToolContext c;
        c.object = ours;
        c.viewRotation.SetIdentity();
        c.currentUnit.x = 0.5f;
        (void)smooth.MouseDown(&c);
        std::vector<OSIVector3> plain(torus.points.size());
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
                    const OSIVector3& p = torus.points[i++];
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
                        const OSIVector3& q = torus.points[size_t(table.list[size_t(j)])];
                        sum.x += q.x;
                        sum.y += q.y;
                        sum.z += q.z;
                    }
                    const float n = float(last - first);
                    const OSIVector3& p = torus.points[v];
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
