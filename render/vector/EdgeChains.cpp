/*
 * Turns loose lattice edges into chains of vertices that run from junction to junction, then
 * thins, merges and orders those chains. The chains point at the lattice vertices without copying
 * them, so the vertices must outlive them. Merging and ordering find neighbours through each
 * vertex's firstChain list, so LinkEdgeChains must run before either, and again after a merge,
 * which deletes chains without unlinking them. Both also use bits 1 and 2 of the chain flags as
 * scratch marks and clear them first.
 */
#include "render/vector/EdgeChains.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Stops at 3, since callers only ask whether the degree is exactly two.
int32_t Degree(const LatticeVertex* v) {
    int32_t n = 0;
    for (const LatticeEdge* e = v->firstEdge; e && n < 3; e = e->NextAt(v))
        ++n;
    return n;
}

// The edge of a degree-two vertex other than `e`.
LatticeEdge* OtherEdge(const LatticeVertex* v, const LatticeEdge* e) {
    LatticeEdge* first = v->firstEdge;
    return first != e ? first : first->NextAt(v);
}

// The chain through edge e: its points from the junction (or ring start) found behind it.
OSIErr ChainThrough(LatticeEdge* e, EdgeChain** chains) {
    LatticeEdge* startEdge = e;
    LatticeVertex* startVertex = e->a;
    // Walks backwards while the vertex merely passes the line on. startEdge stays the edge that
    // leads from startVertex back towards e; on a closed ring the walk returns to e->a with
    // startEdge equal to e.
    while (Degree(startVertex) == 2) {
        LatticeEdge* other = OtherEdge(startVertex, startEdge);
        startVertex = other->Far(startVertex);
        startEdge = other;
        if (startVertex == e->a) break;
    }
    // Run twice over the same path, first to count and then to fill. The start vertex is visited
    // with a null edge, as no edge leads to it.
    auto walk = [&](auto&& visit) {
        LatticeVertex* v = startVertex;
        LatticeEdge* edge = startEdge;
        visit(v, nullptr);
        for (;;) {
            v = edge->Far(v);
            visit(v, edge);
            if (Degree(v) != 2 || v == startVertex) break;
            edge = OtherEdge(v, edge);
        }
    };
    size_t count = 0;
    walk([&](LatticeVertex*, LatticeEdge*) { ++count; });
    auto* chain = new (std::nothrow) EdgeChain;
    if (!chain) return kOSIErrMemory;
    try {
        // Reserving the full count means the push_back calls below cannot throw, and edges are
        // marked used only once the memory is there.
        chain->points.reserve(count);
    } catch (const std::bad_alloc&) {
        delete chain;
        return kOSIErrMemory;
    }
    walk([&](LatticeVertex* v, LatticeEdge* edge) {
        chain->points.push_back(v);
        if (edge) edge->used = 1;
    });
    chain->a = chain->points.front();
    chain->b = chain->points.back();
    // From here the list owns the chain, so if splitting a ring fails, BuildEdgeChains still frees
    // it.
    chain->next = *chains;
    *chains = chain;
    chain->ComputeKey();
    // Equal ends also occur where a loop leaves and re-enters one junction. LinkEdgeChains would
    // make such a chain its own successor at that vertex, so a walk there might never end. The
    // points v0 v1 v2 v3 v0 give h = 2 and split into v0 v1 v2 and v2 v3 v0.
    if (chain->a != chain->b) return kOSINoErr;
    // A ring: split it in two chains sharing both ends.
    const size_t n = chain->points.size(), h = n / 2;
    auto* second = new (std::nothrow) EdgeChain;
    if (!second) return kOSIErrMemory;
    try {
        second->points.assign(chain->points.begin() + ptrdiff_t(h), chain->points.end());
    } catch (const std::bad_alloc&) {
        delete second;
        return kOSIErrMemory;
    }
    chain->points.resize(h + 1);
    chain->b = chain->points.back();
    second->a = second->points.front();
    second->b = second->points.back();
    second->next = *chains;
    *chains = second;
    chain->ComputeKey();
    second->ComputeKey();
    return kOSINoErr;
}

} // namespace

void EdgeChain::ComputeKey() {
    key = 0x7FFFFFFF;
    keyDirection = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const LatticeVertex* p = points[i];
        const LatticeVertex* q = points[i + 1];
        const bool vertical = p->x == q->x;
        // A vertical segment at x = 3 gives 6 and one from x = 3 to 5 gives 7, so at the same left
        // edge the vertical one wins. On equal keys the first segment stays.
        const int32_t k = vertical ? 2 * p->x : 2 * std::min(p->x, q->x) + 1;
        if (k < key) {
            key = k;
            keyDirection = vertical && q->y > p->y ? 1 : 0;
        }
    }
}

// The links swap together with the ends, so the chain keeps its place in both vertices' lists.
void EdgeChain::Reverse() {
    std::swap(a, b);
    std::swap(nextAtA, nextAtB);
    std::swap(left, right);
    std::reverse(points.begin(), points.end());
}

OSIErr BuildEdgeChains(LatticeEdge** edges, EdgeChain** chains) {
    // Collected apart from the caller's list, so a failure frees only the new chains and leaves
    // *chains untouched.
    EdgeChain* made = nullptr;
    for (LatticeEdge* e = *edges; e; e = e->next) {
        if (e->used) continue;
        if (ChainThrough(e, &made) != kOSINoErr) {
            FreeEdgeChains(&made);
            return kOSIErrMemory;
        }
    }
    // Newly made chains go in front of any the list held.
    EdgeChain* last = made;
    while (last && last->next)
        last = last->next;
    if (last) {
        last->next = *chains;
        *chains = made;
    }
    // Freed only now, because counting a vertex's degree needs its used edges as well.
    FreeLatticeEdges(edges);
    return kOSINoErr;
}

void LinkEdgeChains(EdgeChain* first) {
    // Clearing needs its own pass: chains share vertices, and resetting a head while linking would
    // drop chains already entered there.
    for (EdgeChain* c = first; c; c = c->next) {
        c->a->firstChain = nullptr;
        c->b->firstChain = nullptr;
    }
    for (EdgeChain* c = first; c; c = c->next) {
        c->nextAtA = c->a->firstChain;
        c->a->firstChain = c;
        c->nextAtB = c->b->firstChain;
        c->b->firstChain = c;
    }
}

double SegmentDistance2(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double l = dx * dx + dy * dy;
    auto d2 = [](double x, double y) { return x * x + y * y; };
    // Ends that coincide have no direction to project on, so the distance to a is used.
    if (!(l > 1e-30)) return d2(px - ax, py - ay);
    const double t = ((px - ax) * dx + (py - ay) * dy) / l;
    if (t < 0.0) return d2(px - ax, py - ay);
    if (t <= 1.0) return d2(ax + t * dx - px, ay + t * dy - py);
    return d2(px - bx, py - by);
}

// Keeps both ends and splits each range at its farthest point while that point is too far off. The
// tolerance is compared with a squared distance: for (0,0), (5,3), (10,0) the middle gives 9, so
// it stays at tolerance 4 and goes at 9.
std::vector<int32_t> SimplifiedIndexes(const std::vector<LatticeVertex*>& p, double tolerance) {
    const int32_t n = int32_t(p.size());
    std::vector<char> keep(size_t(n), 0);
    if (n == 0) return {};
    keep[0] = keep[size_t(n - 1)] = 1;
    std::vector<std::pair<int32_t, int32_t>> stack;
    stack.emplace_back(0, n - 1);
    while (!stack.empty()) {
        const auto [lo, hi] = stack.back();
        stack.pop_back();
        if (hi - 1 <= lo) continue;
        double best = 0.0;
        int32_t at = -1;
        for (int32_t i = lo + 1; i < hi; ++i) {
            const double d = SegmentDistance2(p[size_t(i)]->x, p[size_t(i)]->y, p[size_t(lo)]->x,
                                              p[size_t(lo)]->y, p[size_t(hi)]->x, p[size_t(hi)]->y);
            if (d > best) {
                best = d;
                at = i;
            }
        }
        if (at >= 0 && tolerance < best) {
            keep[size_t(at)] = 1;
            stack.emplace_back(at, hi);
            stack.emplace_back(lo, at);
        }
    }
    std::vector<int32_t> out;
    for (int32_t i = 0; i < n; ++i)
        if (keep[size_t(i)]) out.push_back(i);
    return out;
}

void SimplifyEdgeChains(EdgeChain* first, double tolerance) {
    for (EdgeChain* c = first; c; c = c->next) {
        std::vector<int32_t> kept;
        try {
            kept = SimplifiedIndexes(c->points, tolerance);
        } catch (const std::bad_alloc&) {
            continue; // short of memory the chain keeps every point
        }
        // Copying in place is sound because kept[i] is never below i, so no point is overwritten
        // before it is read. Both ends survive, so a and b still match the points.
        for (size_t i = 0; i < kept.size(); ++i)
            c->points[i] = c->points[size_t(kept[i])];
        c->points.resize(kept.size());
    }
}

namespace {

bool Coincide(const EdgeChain* c, const EdgeChain* d) {
    const size_t n = c->points.size();
    if (d->points.size() != n) return false;
    auto same = [](const LatticeVertex* p, const LatticeVertex* q) {
        return p->x == q->x && p->y == q->y;
    };
    bool forward = true, backward = true;
    for (size_t i = 0; i < n && (forward || backward); ++i) {
        forward = forward && same(c->points[i], d->points[i]);
        backward = backward && same(c->points[i], d->points[n - 1 - i]);
    }
    return forward || backward;
}

// The fills C keeps after merging D, when the two share one.
bool SharedFill(const EdgeChain* c, const EdgeChain* d, FillRegion** left, FillRegion** right) {
    // The shared fill drops out and the two others remain: C with fills (A, B) and D with (B, C)
    // leave A on the left and C on the right.
    if (c->left == d->left) {
        *left = d->right;
        *right = c->right;
    } else if (c->left == d->right) {
        *left = d->left;
        *right = c->right;
    } else if (c->right == d->left) {
        *left = c->left;
        *right = d->right;
    } else if (c->right == d->right) {
        *left = c->left;
        *right = d->left;
    } else {
        return false;
    }
    return true;
}

} // namespace

// Merges chains in pairs: bit 1 marks a chain already paired, bit 2 one to delete. Deletion waits
// for the second pass because the first still walks the vertex lists through the doomed chains.
void MergeDuplicateChains(EdgeChain** head) {
    for (EdgeChain* c = *head; c; c = c->next)
        c->flags &= ~3;
    for (EdgeChain* c = *head; c; c = c->next) {
        if (c->flags & 1) continue;
        for (EdgeChain* d = c->a->firstChain; d; d = d->NextAt(c->a)) {
            if (d == c || (d->flags & 1)) continue;
            FillRegion *left, *right;
            if (!Coincide(c, d) || !SharedFill(c, d, &left, &right)) continue;
            c->left = left;
            c->right = right;
            c->flags |= 1;
            d->flags |= 3;
            break;
        }
    }
    EdgeChain* kept = nullptr;
    for (EdgeChain* c = *head; c;) {
        EdgeChain* next = c->next;
        if (c->flags & 2) {
            delete c;
        } else {
            // Pushing to the front reverses the order of the surviving chains.
            c->next = kept;
            kept = c;
        }
        c = next;
    }
    *head = kept;
}

ChainStarts::ChainStarts(EdgeChain* first) : first_(first) {
    try {
        for (EdgeChain* c = first; c; c = c->next)
            order_.push_back(c);
        // A stable sort keeps list order among equal keys, which matches the scan in Next that
        // runs when memory is short.
        std::stable_sort(order_.begin(), order_.end(),
                         [](const EdgeChain* p, const EdgeChain* q) { return p->key < q->key; });
        sorted_ = true;
    } catch (const std::bad_alloc&) {
        order_.clear();
    }
}

// Returns the same chain again until the caller sets its bit 1, so each result must be marked
// before the next call.
EdgeChain* ChainStarts::Next() {
    if (sorted_) {
        while (at_ < order_.size() && (order_[at_]->flags & 1))
            ++at_;
        return at_ < order_.size() ? order_[at_] : nullptr;
    }
    EdgeChain* best = nullptr;
    for (EdgeChain* c = first_; c; c = c->next)
        if (!(c->flags & 1) && (!best || c->key < best->key)) best = c;
    return best;
}

void OrderEdgeChains(EdgeChain** head) {
    for (EdgeChain* c = *head; c; c = c->next)
        c->flags &= ~3;
    ChainStarts starts(*head);
    EdgeChain* previous = nullptr;
    auto visit = [&](EdgeChain* c, const LatticeVertex* far) {
        // The visiting order is kept in back, since ChainStarts may still be walking the next
        // links.
        c->back = previous;
        // Ending at its own a means the chain was walked from b to a. After P to Q, a chain with a
        // = R and b = Q is marked, and the last pass turns it into Q to R.
        if (c->a == far) c->flags |= 2;
        c->flags |= 1;
        previous = c;
    };
    while (EdgeChain* s = starts.Next()) {
        LatticeVertex* current = s->b;
        visit(s, current);
        for (;;) {
            // Continues with an unvisited chain at the current end. When none is left the run
            // stops, and the next one starts from the smallest remaining key.
            EdgeChain* next = nullptr;
            for (EdgeChain* c = current->firstChain; c; c = c->NextAt(current))
                if (!(c->flags & 1)) {
                    next = c;
                    break;
                }
            if (!next) break;
            current = next->Far(current);
            visit(next, current);
        }
    }
    EdgeChain* list = nullptr;
    // Going from the last visit to the first while pushing to the front restores the visiting
    // order.
    for (EdgeChain* c = previous; c;) {
        EdgeChain* back = c->back;
        if (c->flags & 2) c->Reverse();
        c->next = list;
        list = c;
        c = back;
    }
    *head = list;
}

void FreeEdgeChains(EdgeChain** head) {
    for (EdgeChain* c = *head; c;) {
        EdgeChain* next = c->next;
        delete c;
        c = next;
    }
    *head = nullptr;
}
