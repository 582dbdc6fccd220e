// One apply of the twist and of the bend FX (the saved positions read, the deformation through
// the frame and back, then the face and vertex normals) on tubes of 100k and 1M vertices, next
// to OpenMesh running the same point transform over its vertices followed by update_normals().
// Three runs each, taken in turns; the last lines are ours/peer ratios.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include "bench/BenchSupport.h"
#include "geometry/mesh/Mesh.h"
#include "tools/fx/FXBend.h"
#include "tools/fx/FXRelief.h"

namespace {

using OMesh = OpenMesh::TriMesh_ArrayKernelT<>;

constexpr int kAround = 500;
constexpr float kRadius = 100.0f, kHeight = 400.0f;

struct Tube {
    std::vector<OSIVector3> points;
    std::vector<int> corners; // three a face
};

// Rings of kAround vertices, `rings` of them over the height, quads split in two.
Tube MakeTube(int rings) {
    Tube t;
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < kAround; ++k) {
            const double a = 2 * M_PI * k / kAround;
            t.points.push_back({float(kRadius * std::cos(a)),
                                float(-kHeight / 2 + kHeight * r / (rings - 1)),
                                float(kRadius * std::sin(a))});
        }
    for (int r = 0; r + 1 < rings; ++r)
        for (int k = 0; k < kAround; ++k) {
            const int a = r * kAround + k, b = r * kAround + (k + 1) % kAround;
            t.corners.insert(t.corners.end(), {a, a + kAround, b + kAround, a, b + kAround, b});
        }
    return t;
}

Mesh* OurMesh(const Tube& t) {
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

void PeerMesh(const Tube& t, OMesh& om, std::vector<OMesh::Point>& saved) {
    std::vector<OMesh::VertexHandle> h;
    for (const OSIVector3& p : t.points)
        h.push_back(om.add_vertex(OMesh::Point(p.x, p.y, p.z)));
    for (size_t i = 0; i < t.corners.size(); i += 3)
        om.add_face(h[size_t(t.corners[i])], h[size_t(t.corners[i + 1])],
                    h[size_t(t.corners[i + 2])]);
    om.request_face_normals();
    om.request_vertex_normals();
    om.update_normals();
    for (auto vh : om.vertices())
        saved.push_back(om.point(vh));
}

// The same twist and bend at the amount, at full weight, identity frame: per vertex a point
// transform into the frame and back, as ours does.
OMesh::Point Twist(const OMesh::Point& p, float a, float centreY) {
    const float theta = float((a - 0.5) * (-2.0 * 3.14159 * (p[1] - centreY) / kHeight));
    const float co = std::cos(theta), s = std::sin(theta);
    return OMesh::Point(p[0] * co - p[2] * s, p[1], p[0] * s + p[2] * co);
}
OMesh::Point Bend(const OMesh::Point& p, float a, float bottom) {
    const float t = (p[1] - bottom) / kHeight;
    const float k = float((a - 0.5) * 12.56636);
    const float theta = t * k, s = std::sin(theta), co = std::cos(theta);
    const float radius = kHeight / k;
    return OMesh::Point(radius - (radius - p[0]) * co, bottom + (radius - p[0]) * s, p[2]);
}

} // namespace

int main() {
    Mesh::RegisterType();
    bench::Ratios ratios;
    const float amount = 0.8f;
    for (int rings : {200, 2000}) {
        const Tube tube = MakeTube(rings);
        Mesh* ours = OurMesh(tube);
        if (!ours) return 1;
        OMesh peer;
        std::vector<OMesh::Point> saved;
        PeerMesh(tube, peer, saved);
        const std::string size = std::to_string(tube.points.size() / 1000) + "k vertices";
        std::printf("tube of %zu vertices, %zu faces\n", tube.points.size(),
                    tube.corners.size() / 3);

        FXTwist twist;
        FXBend bend;
        for (FXParam* fx : std::initializer_list<FXParam*>{&twist, &bend}) {
            const bool isTwist = fx == &twist;
            ToolContext c;
            c.object = ours;
            c.viewRotation.SetIdentity();
            c.currentUnit.x = amount;
            (void)fx->MouseDown(&c);
            const std::vector<double> t = bench::Medians3({
                [&] {
                    const auto from = bench::Clock::now();
                    (void)fx->MouseDrag(&c);
                    return bench::Seconds(from);
                },
                [&] {
                    const auto from = bench::Clock::now();
                    size_t i = 0;
                    for (auto vh : peer.vertices()) {
                        const OMesh::Point& p = saved[i++];
                        peer.set_point(vh, isTwist ? Twist(p, amount, 0.0f)
                                                   : Bend(p, amount, -kHeight / 2));
                    }
                    peer.update_normals();
                    return bench::Seconds(from);
                },
            });
            const char* name = isTwist ? "twist" : "bend";
            std::printf("%-6s %-16s ours %8.2f ms   OpenMesh %8.2f ms\n", name, size.c_str(),
                        t[0] * 1e3, t[1] * 1e3);
            ratios.AddTimes(std::string(name) + " apply, " + size, "OpenMesh", t[0], t[1]);
        }
        delete ours;
    }
    ratios.Print();
    return 0;
}
