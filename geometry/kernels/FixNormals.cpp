// Consistent outward orientation: three passes (x, y, z) each seed every connected piece at its
// highest point along the pass's axis, turn the seed to face that axis's positive direction and
// spread the seed's winding face by face across shared edges, the parent chain serving as the
// stack. Faces turned in the last pass but not in the one before are turned back at the end.
#include <cmath>

#include "geometry/kernels/KernelScratch.h"
#include "geometry/kernels/MeshKernels.h"
#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/ObjectDuplication.h"

using namespace kernels;

namespace {
// The face work words of this kernel.
MeshFace* Parent(const MeshFace* f) {
    return reinterpret_cast<MeshFace*>(f->work[0]);
}
uintptr_t& FlipRecord(MeshFace* f) {
    return f->work[1];
}
uintptr_t& Pending(MeshFace* f) {
    return f->work[2];
}
uintptr_t& Visited(MeshFace* f) {
    return f->work[3];
}
void StartWalk(MeshFace* f, MeshFace* parent) {
    f->work[0] = reinterpret_cast<uintptr_t>(parent);
    Pending(f) = 7;
    Visited(f) = 1;
}

float Along(const OSIVector3& p, int axis) {
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// The vertex with the greatest coordinate on the axis among the corners of unvisited faces.
MeshVertex* HighestUnvisitedCorner(Object* mesh, int axis) {
    MeshVertex* best = nullptr;
    float top = -HUGE_VALF;
    for (MeshFace* f = mesh->faces; f; f = f->next) {
        if (Visited(f)) continue;
        for (MeshCorner& c : f->corner) {
            const float x = Along(c.vertex->position, axis);
            if (x > top) {
                top = x;
                best = c.vertex;
            }
        }
    }
    return best;
}

// The unvisited face of the vertex's ring whose unit normal leans most along the axis (either
// way), with that signed component.
MeshFace* SteepestRingFace(const MeshVertex* v, int axis, float* component) {
    MeshFace* best = nullptr;
    float steepest = -100.0f;
    ForEachRingFace(v, [&](MeshFace* f, int) {
        if (Visited(f)) return;
        OSIVector3 n = f->RawNormal();
        Vector3Normalize(n);
        const float c = Along(n, axis);
        if (std::fabs(c) > steepest) {
            steepest = std::fabs(c);
            best = f;
            *component = c;
        }
    });
    return best;
}

// Spreads the winding from the seed over its piece.
void Spread(MeshFace* seed, uintptr_t passBit) {
    MeshFace* current = seed;
    while (current) {
        const uintptr_t pending = Pending(current);
        if (!pending) {
            current = Parent(current);
            continue;
        }
        const uintptr_t bit = pending & (~pending + 1);
        Pending(current) &= ~bit;
        const int edge = bit == 1 ? 0 : bit == 2 ? 1 : 2;
        MeshVertex* p = current->corner[edge].vertex;
        MeshVertex* q = current->corner[(edge + 1) % 3].vertex;
        MeshVertex* r = current->corner[(edge + 2) % 3].vertex;
        const MeshVertex* ringOf = current->corner[edge == 1 ? 1 : 0].vertex;
        ForEachRingFace(ringOf, [&](MeshFace* g, int) {
            if (Visited(g)) return;
            int at = 0;
            while (at < 3 && g->corner[at].vertex != p)
                ++at;
            if (at == 3) return;
            const MeshVertex* next = g->corner[(at + 1) % 3].vertex;
            const MeshVertex* previous = g->corner[(at + 2) % 3].vertex;
            if (previous == q && next != r) {
                // Shares the edge the opposite way: already consistent.
            } else if (next == q && previous != r) {
                SwapCorners12(g);
                FlipRecord(g) |= passBit;
            } else {
                return;
            }
            StartWalk(g, current);
            current = g;
        });
    }
}
} // namespace

Mesh* FixMeshNormals(Object* mesh) {
    Mesh* copy = MeshDuplicate(mesh, false);
    if (!copy) return nullptr;
    for (MeshFace* f = copy->faces; f; f = f->next)
        FlipRecord(f) = 0;
    constexpr struct {
        int axis;
        uintptr_t bit;
    } kPasses[] = {{0, 4}, {1, 2}, {2, 1}};
    for (const auto& pass : kPasses) {
        for (MeshFace* f = copy->faces; f; f = f->next) {
            f->work[0] = 0;
            Pending(f) = 7;
            Visited(f) = 0;
        }
        for (;;) {
            const MeshVertex* top = HighestUnvisitedCorner(copy, pass.axis);
            if (!top) break;
            float component = 0.0f;
            MeshFace* seed = SteepestRingFace(top, pass.axis, &component);
            if (!seed) break;
            if (component < 0.0f) SwapCorners12(seed);
            StartWalk(seed, nullptr);
            Spread(seed, pass.bit);
        }
    }
    for (MeshFace* f = copy->faces; f; f = f->next) {
        if ((FlipRecord(f) & 1) && !(FlipRecord(f) & 2)) SwapCorners12(f);
    }
    copy->Update();
    return copy;
}
