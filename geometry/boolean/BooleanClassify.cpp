// Stage 4 of the Boolean engine: each piece votes face by face with axis-parallel parity rays
// through the other mesh (outside, inside, or on its surface facing the same or the opposite
// way); the majority decides, and the operation's rules delete, keep or flip the piece.
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "geometry/boolean/BooleanMath.h"
#include "geometry/boolean/BooleanStages.h"
#include "geometry/mesh/BoxTreeWalk.h"
#include "geometry/mesh/Mesh.h"
#include "platform/types/OSIParallel.h"
#include "scene/object/Object.h"

namespace {
constexpr double kOnSurface = 0.001;
constexpr int32_t kUnanimousVotes = 32;
// Rays cast by one thread at a time when a piece's votes are shared out.
constexpr int64_t kRaysPerRange = 256;

// The scan-line hit along coordinate `along` of the ray from c, the triangle sorted on the
// `scan` coordinate and crossed on the `across` one (both ranges half-open).
bool RayHitTriangle(const double* p0, const double* p1, const double* p2, const double* c, int scan,
                    int across, int along, double* t) {
    const double* lo = p0;
    const double* mid = p1;
    const double* hi = p2;
    if (mid[scan] < lo[scan]) std::swap(lo, mid);
    if (hi[scan] < mid[scan]) std::swap(mid, hi);
    if (mid[scan] < lo[scan]) std::swap(lo, mid);
    const double y = c[scan];
    if (!(lo[scan] <= y && y < hi[scan])) return false;
    const double k1 = (y - lo[scan]) / (hi[scan] - lo[scan]);
    double x1 = lo[across] + (hi[across] - lo[across]) * k1;
    double z1 = lo[along] + (hi[along] - lo[along]) * k1;
    double x2, z2;
    if (y < mid[scan]) {
        const double k2 = (y - lo[scan]) / (mid[scan] - lo[scan]);
        x2 = lo[across] + (mid[across] - lo[across]) * k2;
        z2 = lo[along] + (mid[along] - lo[along]) * k2;
    } else {
        const double k2 = (y - mid[scan]) / (hi[scan] - mid[scan]);
        x2 = mid[across] + (hi[across] - mid[across]) * k2;
        z2 = mid[along] + (hi[along] - mid[along]) * k2;
    }
    // (xa, za) the crossing with the smaller x, the short side's unless x1 is smaller.
    double xa = x2, za = z2, xb = x1, zb = z1;
    if (x1 < x2) {
        xa = x1, za = z1, xb = x2, zb = z2;
    }
    const double x = c[across];
    if (!(xa <= x && x < xb)) return false;
    if (t) *t = za + (zb - za) * (x - xa) / (xb - xa) - c[along];
    return true;
}

D3 FaceCrossProduct(const MeshFace* f) {
    const D3 p0 = At(f->corner[0].vertex);
    return Cross(At(f->corner[1].vertex) - p0, At(f->corner[2].vertex) - p0);
}

// The vote of one face: a ray from its centre along the axis nearest its normal.
int32_t FaceVote(const MeshFace* f, Object* other) {
    const D3 p0 = At(f->corner[0].vertex), p1 = At(f->corner[1].vertex),
             p2 = At(f->corner[2].vertex);
    const D3 c = 0.3333334 * p0 + 0.3333333 * p1 + 0.3333333 * p2;
    const D3 n = FaceCrossProduct(f);
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int32_t axis;
    if (ax <= ay)
        axis = ay <= az ? 0 : 1;
    else
        axis = ax <= az ? 0 : 2;
    const double point[3] = {c.x, c.y, c.z}, normal[3] = {n.x, n.y, n.z};
    return ClassifyPointByRay(other, point, normal, axis);
}

// Corners 1 and 2 swapped and the cut marks of edges 0 and 2 with them; rings and normals as
// they were.
void FlipFaceCorners(Object* piece) {
    for (MeshFace* f = piece->faces; f; f = f->next) {
        std::swap(f->corner[1], f->corner[2]);
        const uint32_t e0 = f->flags & kBoolCutMark0, e2 = f->flags & (kBoolCutMark0 << 2);
        f->flags = (f->flags & ~(kBoolCutMark0 | (kBoolCutMark0 << 2))) | (e0 << 2) | (e2 >> 2);
    }
}

bool Keep(int32_t operation, bool ofFirst, int32_t cls, bool* flip) {
    *flip = false;
    switch (operation) {
    case '+':
        return cls == kPieceOutside;
    case '-':
        if (ofFirst) return cls == kPieceOutside || cls == kPieceOppositeSurface;
        *flip = true;
        return cls == kPieceInside;
    default:
        return cls == kPieceInside;
    }
}

void KeepPieces(Object* other, int32_t operation, bool ofFirst, PieceList* pieces) {
    for (MeshPieceNode* n = pieces->Head(); n; n = n->next) {
        if (!n->mesh) continue;
        bool flip = false;
        if (!Keep(operation, ofFirst, ClassifyPiece(n->mesh, other), &flip)) {
            delete n->mesh;
            n->mesh = nullptr;
        } else if (flip) {
            // Assembly copies the faces and vertex values only, so the piece keeps its stale
            // rings and normals.
            FlipFaceCorners(n->mesh);
        }
    }
}
} // namespace

bool RayHitTriangleZ(const double* p0, const double* p1, const double* p2, const double* c,
                     double* t) {
    return RayHitTriangle(p0, p1, p2, c, 1, 0, 2, t);
}

bool RayHitTriangleY(const double* p0, const double* p1, const double* p2, const double* c,
                     double* t) {
    return RayHitTriangle(p0, p1, p2, c, 2, 0, 1, t);
}

bool RayHitTriangleX(const double* p0, const double* p1, const double* p2, const double* c,
                     double* t) {
    return RayHitTriangle(p0, p1, p2, c, 1, 2, 0, t);
}

int32_t ClassifyPointByRay(Object* other, const double* c, const double* n, int32_t axis) {
    // The two coordinates across the ray, and the hit test along it.
    const int a = axis == 2 ? 1 : 0;
    const int b = axis == 0 ? 1 : 2;
    bool (*hit)(const double*, const double*, const double*, const double*, double*) =
        axis == 0   ? RayHitTriangleZ
        : axis == 1 ? RayHitTriangleY
                    : RayHitTriangleX;
    bool odd = false;
    int32_t surface = -1;
    BoxTreeWalkFaces(
        other->FaceTree(),
        [&](const BoxTree& node) {
            if (surface >= 0) return false;
            const double lo[3] = {node.doubleBox.min.x, node.doubleBox.min.y, node.doubleBox.min.z};
            const double hi[3] = {node.doubleBox.max.x, node.doubleBox.max.y, node.doubleBox.max.z};
            return lo[a] <= c[a] && c[a] <= hi[a] && lo[b] <= c[b] && c[b] <= hi[b];
        },
        [&](MeshFace* g) {
            if (surface >= 0) return;
            double t = 0.0;
            if (!hit(g->corner[0].vertex->work, g->corner[1].vertex->work,
                     g->corner[2].vertex->work, c, &t))
                return;
            if (t > kOnSurface) {
                odd = !odd;
            } else if (t > -kOnSurface) {
                const float dot = float(Dot(FaceCrossProduct(g), At(n)));
                surface = dot <= 0.0f ? kPieceOppositeSurface : kPieceSameSurface;
            }
        });
    if (surface >= 0) return surface;
    return odd ? kPieceInside : kPieceOutside;
}

int32_t ClassifyPiece(Object* piece, Object* other) {
    int32_t votes[4] = {0, 0, 0, 0};
    int32_t cast = 0;
    // A class holding more than half of all the votes has won whatever the rest say.
    const int32_t faces = piece->CountFaces(false);
    auto count = [&](int32_t vote) {
        ++votes[vote];
        if (++cast == kUnanimousVotes && votes[vote] == kUnanimousVotes) return true;
        return 2 * int64_t(votes[vote]) > faces;
    };
    std::vector<const MeshFace*> table;
    std::vector<int8_t> ballots;
    bool shared = faces >= 2 * kRaysPerRange && ListTable<const MeshFace>(piece->faces, &table);
    if (shared) {
        try {
            ballots.resize(table.size());
        } catch (const std::bad_alloc&) {
            shared = false;
        }
    }
    if (!shared) {
        for (const MeshFace* f = piece->faces; f; f = f->next) {
            const int32_t vote = FaceVote(f, other);
            if (count(vote)) return vote;
        }
    } else {
        // Votes are cast in batches over threads and counted in face order, each batch as long
        // as no class can win before its end (nor be unanimous before the 32nd vote).
        for (size_t next = 0; next < table.size();) {
            const int32_t most = *std::max_element(votes, votes + 4);
            int64_t batch = faces / 2 + 1 - most;
            if (cast < kUnanimousVotes) batch = std::min<int64_t>(batch, kUnanimousVotes - cast);
            const size_t end = std::min(table.size(), next + size_t(std::max<int64_t>(batch, 1)));
            const MeshFace* const* at = table.data() + next;
            int8_t* out = ballots.data() + next;
            OSIParallelFor(int64_t(end - next), kRaysPerRange,
                           [at, out, other](int64_t b, int64_t e) {
                               for (int64_t i = b; i < e; ++i)
                                   out[i] = int8_t(FaceVote(at[i], other));
                           });
            for (; next < end; ++next) {
                if (count(ballots[next])) return ballots[next];
            }
        }
    }
    int32_t best = 0;
    for (int32_t k = 1; k < 4; ++k) {
        if (votes[k] > votes[best]) best = k;
    }
    return best;
}

void FlipPieceFaces(Object* piece) {
    FlipFaceCorners(piece);
    piece->Update();
}

void ClassifyPieces(Object* first, Object* second, int32_t operation, PieceList* piecesFirst,
                    PieceList* piecesSecond) {
    KeepPieces(second, operation, true, piecesFirst);
    KeepPieces(first, operation, false, piecesSecond);
}
