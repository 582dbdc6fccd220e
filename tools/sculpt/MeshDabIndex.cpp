// The dab grid: vertices in doubly linked cell lists (so a moved vertex changes cell at once),
// one more list for those outside the grid, and the largest face extent for the face queries.
#include "tools/sculpt/MeshDabIndex.h"

#include <algorithm>
#include <cmath>

#include "palettes/brush/BrushStroke.h"
#include "scene/object/MeshRecords.h"
#include "scene/object/Object.h"

namespace {

// Build puts each vertex of a mesh into one cell of a uniform grid over the view positions,
// numbers vertices and faces by list position and keeps the largest face extent. The two queries
// gather whole cells and sort by those numbers, so their answers come in list order. Whoever
// changes a view position must report it through Moved before the next query, or the vertex is
// looked for in its old cell. All of this hangs on built_, which a failed Build, Clear or a
// foreign vertex drops.
constexpr int64_t kMaxCells = int64_t(1) << 21;
constexpr int32_t kNone = -1;

bool Finite(const OSIVector3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

double Length(const double v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Depth is left out because FacesUnder asks only about the projection. Corners at (0,0), (3,1) and
// (1,5) give max(3, 5) = 5. All three corner vertices must be set.
float FaceExtent(const MeshFace* f) {
    const OSIVector3& a = f->corner[0].vertex->viewPosition;
    const OSIVector3& b = f->corner[1].vertex->viewPosition;
    const OSIVector3& c = f->corner[2].vertex->viewPosition;
    const float dx = std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x});
    const float dy = std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y});
    return std::max(dx, dy);
}

} // namespace

// Only the flag falls; the arrays keep their old vertex pointers, so nothing may read them until
// Build refills them.
void MeshDabIndex::Clear() {
    built_ = false;
}

bool MeshDabIndex::Build(Object* mesh, float size) {
    // Dropped first, so that each early return below leaves a grid that answers nothing.
    built_ = false;
    vertices_.clear();
    if (!mesh || !mesh->vertices) return false;
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    int32_t count = 0;
    for (MeshVertex* v = mesh->vertices; v; v = v->next) {
        const OSIVector3& p = v->viewPosition;
        if (!Finite(p)) return false;
        const double q[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], q[k]);
            hi[k] = std::max(hi[k], q[k]);
        }
        v->index = count++;
        vertices_.push_back(v);
    }
    faceExtent_ = 0.0f;
    int32_t faces = 0;
    for (MeshFace* f = mesh->faces; f; f = f->next) {
        // FacesUnder sorts by this number, so no other code may use work[0] between Build and the
        // last query.
        f->work[0] = uintptr_t(faces++);
        if (f->corner[0].vertex && f->corner[1].vertex && f->corner[2].vertex)
            faceExtent_ = std::max(faceExtent_, FaceExtent(f));
        else
            return false; // an unresolved corner: leave such meshes to the plain walk
    }
    // Cells about half the brush's radius, coarser when that would make too many.
    const double span = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 1e-3});
    // The cube root aims at about four cells per vertex. With size 20, a box of 100 a side and
    // 1000 vertices the candidates are 10, 0.39 and 6.3, so the cell is 10 and each axis gets 11
    // cells. The small constants keep a flat mesh from giving a zero cell.
    double cell = std::max({std::isfinite(size) ? double(size) * 0.5 : 0.0, span / 256.0,
                            std::cbrt((hi[0] - lo[0] + 1e-3) * (hi[1] - lo[1] + 1e-3) *
                                      (hi[2] - lo[2] + 1e-3) / (4.0 * count))});
    // The span / 256 floor still allows 257 cells per axis, about 17 million in all, so the cell
    // grows until the product fits kMaxCells.
    for (;;) {
        int64_t cells = 1;
        for (int k = 0; k < 3; ++k) {
            n_[k] = int32_t(std::floor((hi[k] - lo[k]) / cell)) + 1;
            cells *= n_[k];
        }
        if (cells <= kMaxCells) break;
        cell *= 1.5;
    }
    cell_ = cell;
    for (int k = 0; k < 3; ++k)
        origin_[k] = lo[k];
    // Slack for rounding, which grows with the coordinates; both queries add it to their reach.
    reachMargin_ = 1e-3 + 1e-5 * (span + std::fabs(lo[0]) + std::fabs(lo[1]) + std::fabs(lo[2]) +
                                  std::fabs(hi[0]) + std::fabs(hi[1]) + std::fabs(hi[2]));
    const size_t cells = size_t(n_[0]) * size_t(n_[1]) * size_t(n_[2]);
    // The extra head at the end is the list of vertices outside the grid.
    head_.assign(cells + 1, kNone);
    cellOf_.assign(size_t(count), kNone);
    next_.assign(size_t(count), kNone);
    prev_.assign(size_t(count), kNone);
    // Link pushes at the front, so walking backwards leaves each cell's list in ascending order.
    for (int32_t i = count - 1; i >= 0; --i)
        Link(i, CellOf(vertices_[size_t(i)]->viewPosition));
    built_ = true;
    return true;
}

// Cells are numbered with x fastest, as in VisitCells: in a 4 x 3 x 2 grid the cell (1, 2, 1) is
// (1 * 3 + 2) * 4 + 1 = 21.
int32_t MeshDabIndex::CellOf(const OSIVector3& p) const {
    const int32_t outside = int32_t(head_.size()) - 1;
    if (!Finite(p)) return outside;
    const double q[3] = {p.x, p.y, p.z};
    int32_t c[3];
    for (int k = 0; k < 3; ++k) {
        const double t = std::floor((q[k] - origin_[k]) / cell_);
        // Compared as doubles before the cast, because converting an out-of-range value to int32_t
        // is undefined.
        if (!(t >= 0.0 && t < double(n_[k]))) return outside;
        c[k] = int32_t(t);
    }
    return (c[2] * n_[1] + c[1]) * n_[0] + c[0];
}

// The vertex must not be in a list already, since its old neighbours are not patched here.
void MeshDabIndex::Link(int32_t vertex, int32_t cell) {
    const size_t i = size_t(vertex);
    cellOf_[i] = cell;
    prev_[i] = kNone;
    next_[i] = head_[size_t(cell)];
    if (next_[i] != kNone) prev_[size_t(next_[i])] = vertex;
    head_[size_t(cell)] = vertex;
}

// Finds the head through cellOf_, so it must run before Link overwrites that entry. The vertex's
// own links stay stale until Link sets them.
void MeshDabIndex::Unlink(int32_t vertex) {
    const size_t i = size_t(vertex);
    if (prev_[i] != kNone)
        next_[size_t(prev_[i])] = next_[i];
    else
        head_[size_t(cellOf_[i])] = next_[i];
    if (next_[i] != kNone) prev_[size_t(next_[i])] = prev_[i];
}

// Follows the ring of faces around the vertex. The extent only grows until the next Build: a face
// that shrinks leaves the larger value, which costs FacesUnder extra candidates but loses none.
void MeshDabIndex::TakeFaceExtents(const MeshVertex* v) {
    for (TaggedFace h = v->firstFace; h; h = RingFace(h)->ring[RingCorner(h)]) {
        const float e = FaceExtent(RingFace(h));
        // A face stretched to a non-finite size can hold any point: take every face then.
        faceExtent_ = std::isfinite(e) ? std::max(faceExtent_, e) : HUGE_VALF;
    }
}

void MeshDabIndex::Moved(MeshVertex* v) {
    if (!built_) return;
    const int32_t i = v->index;
    if (i < 0 || size_t(i) >= vertices_.size() || vertices_[size_t(i)] != v) {
        built_ = false; // not a vertex of this grid: answer nothing more
        return;
    }
    // A vertex that left the grid or became non-finite goes to the outside list, which both
    // queries include, so it is still answered.
    const int32_t cell = CellOf(v->viewPosition);
    if (cell != cellOf_[size_t(i)]) {
        Unlink(i);
        Link(i, cell);
    }
    // Needed even when the cell is unchanged, as a face can stretch while its vertex stays inside
    // one cell.
    TakeFaceExtents(v);
}

void MeshDabIndex::CollectCell(int32_t cell, std::vector<MeshVertex*>& out) const {
    for (int32_t i = head_[size_t(cell)]; i != kNone; i = next_[size_t(i)])
        out.push_back(vertices_[size_t(i)]);
}

// Both ends are inclusive and must already lie inside the grid, which CellRange sees to.
template <class Visit>
void MeshDabIndex::VisitCells(const int32_t lo[3], const int32_t hi[3], Visit&& visit) {
    for (int32_t z = lo[2]; z <= hi[2]; ++z)
        for (int32_t y = lo[1]; y <= hi[1]; ++y)
            for (int32_t x = lo[0]; x <= hi[0]; ++x)
                visit((z * n_[1] + y) * n_[0] + x);
}

namespace {
// The cell range [lo, hi] of the interval [a, b] along one axis, clamped; false when empty.
bool CellRange(double a, double b, double origin, double cell, int32_t n, int32_t& lo,
               int32_t& hi) {
    const double l = std::floor((a - origin) / cell), h = std::floor((b - origin) / cell);
    // The negated tests also turn away NaN. With origin 0, cell 10 and n 4, the interval [-5, 12]
    // gives l = -1 and h = 1, clamped to cells 0 to 1.
    if (!(h >= 0.0) || !(l < double(n))) return false;
    lo = l < 0.0 ? 0 : int32_t(l);
    hi = h >= double(n) ? n - 1 : int32_t(h);
    return lo <= hi;
}

// Cells come in spatial order and moved vertices sit at the front of theirs, so list order has to
// be restored.
void SortByIndex(std::vector<MeshVertex*>& v) {
    std::sort(v.begin(), v.end(),
              [](const MeshVertex* a, const MeshVertex* b) { return a->index < b->index; });
}
} // namespace

// Bounds the frame by a cylinder along X x Y through the centre and gathers each cell its box
// touches, layer by layer. On false, `out` is empty and says nothing about the mesh.
bool MeshDabIndex::VerticesInReach(const BrushStroke& e, std::vector<MeshVertex*>& out) {
    out.clear();
    if (!built_) return false;
    const double x[3] = {e.axisX.x, e.axisX.y, e.axisX.z};
    const double y[3] = {e.axisY.x, e.axisY.y, e.axisY.z};
    const double lx = Length(x), ly = Length(y);
    const double dot = x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
    // The square bound is a prism along X x Y; its cross-section is only known for unit axes
    // square to each other.
    if (!(std::fabs(lx - 1.0) < 1e-3 && std::fabs(ly - 1.0) < 1e-3 && std::fabs(dot) < 1e-3))
        return false;
    double n[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    const double ln = Length(n);
    for (double& c : n)
        c /= ln;
    // The largest distance from the prism's axis that the bound admits: x and y each within
    // the size, or, with a tilt, within the size after the tilt's turn, shrink and stretch.
    const double size = e.size;
    // The square's corner is the farthest point: size 10 gives 200, a distance of about 14.1.
    double reach2 = 2.0 * size * size;
    if (e.tiltActive) {
        const double turn = double(e.tiltCos) * e.tiltCos + double(e.tiltSin) * e.tiltSin;
        const double fore = std::hypot(double(e.tiltSinFore), double(e.tiltCosFore)) /
                            std::sqrt(std::max(turn, 0.0));
        const double along = size * std::exp(std::fabs(double(e.tiltStretch)) * size);
        // Tested after the divisions, in a form that also rejects NaN. With turn 1, fore 0.5, size
        // 10 and no stretch, the half sides are 10 and 20, so reach2 is 500 and the distance about
        // 22.4.
        if (!(turn > 0.5 && fore > 1e-6)) return false;
        reach2 = (along * along + (size / fore) * (size / fore)) / turn;
    }
    // The extra one percent covers axes that are only nearly unit and square.
    const double reach = std::sqrt(reach2) * 1.01 + reachMargin_;
    if (!std::isfinite(reach)) return false;
    const double c[3] = {e.center.x, e.center.y, e.center.z};
    // Layer by layer across the axis's main direction: the part of the cylinder of radius
    // `reach` about the prism's axis inside the layer, boxed.
    int k = 0;
    // The largest component of a unit vector is at least 0.577, so the divisions by n[k] below
    // stay well conditioned.
    for (int a = 1; a < 3; ++a)
        if (std::fabs(n[a]) > std::fabs(n[k])) k = a;
    const int j1 = (k + 1) % 3, j2 = (k + 2) % 3;
    for (int32_t layer = 0; layer < n_[k]; ++layer) {
        const double t0 = origin_[k] + cell_ * layer, t1 = t0 + cell_;
        // The stretch of axis that can serve this layer, widened by reach because a point in the
        // layer may belong to an axis point beyond it. A negative n[k] reverses the ends, hence
        // the swap.
        double s0 = (t0 - reach - c[k]) / n[k], s1 = (t1 + reach - c[k]) / n[k];
        if (s1 < s0) std::swap(s0, s1);
        int32_t lo[3], hi[3];
        // Layers do not overlap, so no cell is collected twice.
        lo[k] = hi[k] = layer;
        bool empty = false;
        for (int jj : {j1, j2}) {
            const double a = c[jj] + std::min(s0 * n[jj], s1 * n[jj]) - reach;
            const double b = c[jj] + std::max(s0 * n[jj], s1 * n[jj]) + reach;
            empty = empty || !CellRange(a, b, origin_[jj], cell_, n_[jj], lo[jj], hi[jj]);
        }
        if (empty) continue;
        VisitCells(lo, hi, [&](int32_t cell) { CollectCell(cell, out); });
    }
    CollectCell(int32_t(head_.size()) - 1, out);
    SortByIndex(out);
    return true;
}

// A face that holds (x, y) has all its corners within its extent of that point: with extent 4 and
// the point (10, 10), they lie between 6 and 14 on both axes. Depth is unknown, so all z layers
// are taken. An unbuilt grid also gives an empty answer, so callers must check Built() first.
void MeshDabIndex::FacesUnder(float x, float y, std::vector<MeshFace*>& out) {
    out.clear();
    if (!built_) return;
    std::vector<MeshVertex*> near;
    const double r = double(faceExtent_) * 1.001 + reachMargin_;
    int32_t lo[3], hi[3];
    lo[2] = 0;
    hi[2] = n_[2] - 1;
    // An infinite extent takes each grid cell; the outside list is left to the call after it, so
    // that it is not added twice.
    if (std::isfinite(r) && CellRange(x - r, x + r, origin_[0], cell_, n_[0], lo[0], hi[0]) &&
        CellRange(y - r, y + r, origin_[1], cell_, n_[1], lo[1], hi[1]))
        VisitCells(lo, hi, [&](int32_t cell) { CollectCell(cell, near); });
    else if (!std::isfinite(r))
        for (size_t cell = 0; cell + 1 < head_.size(); ++cell)
            CollectCell(int32_t(cell), near);
    CollectCell(int32_t(head_.size()) - 1, near);
    for (const MeshVertex* v : near)
        for (TaggedFace h = v->firstFace; h; h = RingFace(h)->ring[RingCorner(h)])
            out.push_back(RingFace(h));
    // A face turns up once for each gathered corner. Its number is unique, so sorting puts the
    // repeats side by side for unique to drop.
    std::sort(out.begin(), out.end(),
              [](const MeshFace* a, const MeshFace* b) { return a->work[0] < b->work[0]; });
    out.erase(std::unique(out.begin(), out.end()), out.end());
}
