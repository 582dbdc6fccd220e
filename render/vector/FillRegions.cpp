/*
 * Closes edge chains into regions, gives the regions colours read from the map's cells, and tells
 * each side of a chain which region paints it. BuildFillRegions prunes loose ends and walks one
 * boundary per start chain, NestFillRegions hangs holes under their parents, and one of the three
 * colouring passes sets the kind and colours. AssignChainFills then overwrites the cells with
 * owner numbers, so colouring has to be finished before it, and NumberFillStyles comes last
 * because it replaces those numbers. The tracing and cell tests expect chains of unit steps. Chain
 * flags carry the walk state: bit 0 is pruned or used as a start, bits 1 and 2 are the directions
 * walked.
 */
#include "render/vector/FillRegions.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// A chain end has another unpruned chain in its incidence list.
bool HasOtherLive(const LatticeVertex* v, const EdgeChain* self) {
    for (const EdgeChain* c = v->firstChain; c; c = c->NextAt(v))
        if (c != self && c->flags == 0) return true;
    return false;
}

// Repeats until a full pass changes nothing, because dropping one chain can leave its neighbour
// loose. In a tail of two chains the outer one goes first, and only then does the inner one lack a
// live neighbour at that end. A chain whose two ends are the same vertex bounds an area by itself
// and stays.
void PruneDanglingChains(EdgeChain* first) {
    for (bool changed = true; changed;) {
        changed = false;
        for (EdgeChain* c = first; c; c = c->next) {
            if (c->flags != 0) continue;
            const bool bounded = c->a == c->b || (HasOtherLive(c->a, c) && HasOtherLive(c->b, c));
            if (!bounded) {
                c->flags = 1;
                changed = true;
            }
        }
    }
}

struct Step {
    int32_t x, y;
};

Step Delta(const LatticeVertex* p, const LatticeVertex* q) {
    return {q->x - p->x, q->y - p->y};
}

// The last step of chain c into vertex v and the first step out of v along c.
Step StepInto(const EdgeChain* c, const LatticeVertex* v) {
    const auto& p = c->points;
    return v == c->b ? Delta(p[p.size() - 2], p.back()) : Delta(p[1], p[0]);
}
Step StepOutOf(const EdgeChain* c, const LatticeVertex* v) {
    const auto& p = c->points;
    return v == c->a ? Delta(p[0], p[1]) : Delta(p.back(), p[p.size() - 2]);
}

// Walks the boundary from start chain s into `walk`; true when it closed on s.
bool TraceRegionBoundary(EdgeChain* s, std::vector<BoundaryChain>& walk) {
    walk.clear();
    // The direction is picked so that the key step, the leftmost vertical one, is walked
    // downwards. With y downwards that puts the region on the left hand, which is why the lowest
    // turn class, the left turn, wins at each junction.
    const bool fromB = s->keyDirection == 0;
    const LatticeVertex* home = fromB ? s->b : s->a;
    LatticeVertex* current = fromB ? s->a : s->b;
    walk.push_back({s, fromB});
    EdgeChain* last = s;
    bool closed = false;
    for (;;) {
        // Arrival at b sets bit 1 and arrival at a sets bit 2, so that this walk can later take
        // the chain in the opposite direction but not the same way twice between distinct ends.
        last->flags |= current == last->b ? 2 : 4;
        const Step in = StepInto(last, current);
        EdgeChain* best = nullptr;
        // One above the largest turn class, so even a step straight back is accepted when nothing
        // better is eligible.
        int32_t bestClass = 4;
        for (EdgeChain* c = current->firstChain; c; c = c->NextAt(current)) {
            bool eligible;
            // This test comes before the others because the caller has already set bit 0 on s,
            // which would shut it out below. The walk may re-enter s only at the end it set out
            // from. For a single closed chain s is also last, and testing s first lets it close at
            // once.
            if (c == s) {
                eligible = current == home;
            } else if (c == last) {
                eligible = false;
            } else {
                const int32_t f = c->flags;
                if (f == 0)
                    eligible = true;
                else if ((f & 1) || (f & 6) == 6)
                    eligible = false;
                else if (f & 2)
                    eligible = current == c->b;
                else
                    eligible = current == c->a;
            }
            if (!eligible) continue;
            const Step out = StepOutOf(c, current);
            const int32_t k = TurnClass(in.x, in.y, out.x, out.y);
            if (k < bestClass) {
                bestClass = k;
                best = c;
            }
        }
        // A dead end: the walk stays open and the caller discards it.
        if (!best) break;
        if (best == s) {
            closed = true;
            break;
        }
        walk.push_back({best, current == best->b});
        current = best->Far(current);
        last = best;
    }
    // The direction bits belong to one walk only. Left set, they would bar these chains from the
    // neighbouring region's walk; bit 0 is kept.
    for (const BoundaryChain& b : walk)
        b.chain->flags &= ~6;
    return closed;
}

} // namespace

int32_t TurnClass(int32_t ix, int32_t iy, int32_t ox, int32_t oy) {
    // For unit steps the dot product is exactly 1 straight on, -1 straight back and 0 on a turn,
    // where the cross product decides. Going down (0,1) and then right (1,0) compares 0 < 1 and
    // gives 0, a left turn.
    const int32_t d = ix * ox + iy * oy;
    if (d == -1) return 3;
    if (d == 1) return 1;
    return ix * oy < iy * ox ? 0 : 2;
}

// Zero below 0.75, then a smooth cosine rise to about 1 at v = 1. For v = 0.875 the angle is a
// quarter turn, its cosine about 0, and the weight about 0.5.
float GradientWeight(float v) {
    if (v < 0.75f) return 0.0f;
    return 0.5f - 0.5f * std::cos((v - 0.75f) * 4.0f * 3.14159f);
}

// Regions are prepended, so the list ends up in reverse order of discovery, with the region of the
// largest start key first. NestFillRegions depends on that order. On a memory error the regions
// made so far are freed and the chains stay with the caller.
OSIErr BuildFillRegions(EdgeChain** chains, FillRegion** regions) {
    *regions = nullptr;
    if (!*chains) return kOSINoErr;
    PruneDanglingChains(*chains);
    std::vector<BoundaryChain> walk;
    try {
        size_t n = 0;
        for (EdgeChain* c = *chains; c; c = c->next)
            ++n;
        // The walks run outside this try block, so room for each chain in both directions is set
        // aside here; clear() keeps the capacity between walks.
        walk.reserve(2 * n + 2);
    } catch (const std::bad_alloc&) {
        return kOSIErrMemory;
    }
    ChainStarts starts(*chains);
    while (EdgeChain* s = starts.Next()) {
        // Set before the walk whatever its result: ChainStarts returns chains with bit 0 clear, so
        // an open walk would otherwise be offered again without end.
        s->flags |= 1;
        if (!TraceRegionBoundary(s, walk)) continue;
        auto* r = new (std::nothrow) FillRegion;
        if (r) {
            try {
                r->chains = walk;
            } catch (const std::bad_alloc&) {
                delete r;
                r = nullptr;
            }
        }
        if (!r) {
            FreeFillRegions(regions);
            return kOSIErrMemory;
        }
        r->next = *regions;
        *regions = r;
    }
    return kOSINoErr;
}

// On equal x the step met first is kept, since only a smaller x replaces it. A boundary with no
// vertical step yields 0, 0.
void FillRegion::SamplePoint(int32_t* x, int32_t* y) const {
    bool found = false;
    for (const BoundaryChain& bc : chains) {
        const auto& p = bc.chain->points;
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            if (p[i]->x != p[i + 1]->x) continue;
            if (!found || p[i]->x < *x) {
                found = true;
                *x = p[i]->x;
                *y = std::min(p[i]->y, p[i + 1]->y);
            }
        }
    }
    if (!found) *x = *y = 0;
}

// Counts the vertical unit steps to the right of the cell in its row; an odd number means inside.
// For a square from x = 2 to x = 5, cell 3 sees only the side at 5 and is inside, while cell 1
// sees both and is outside. Longer steps are not counted, so this must run before chains are
// simplified.
bool FillRegion::ContainsCell(int32_t x, int32_t y) const {
    int32_t count = 0;
    for (const BoundaryChain& bc : chains) {
        const auto& p = bc.chain->points;
        for (size_t i = 0; i + 1 < p.size(); ++i)
            if (p[i]->x == p[i + 1]->x && p[i]->x > x && std::min(p[i]->y, p[i + 1]->y) == y &&
                std::abs(p[i]->y - p[i + 1]->y) == 1)
                ++count;
    }
    return (count & 1) != 0;
}

// Builds the forest from the end of discovery backwards. Each new region starts no further right
// than the roots already there, so it may enclose them but need not be tested for lying inside
// them. One sample cell per root is enough as boundaries do not cross, and a root's own children
// move along with it.
void NestFillRegions(FillRegion* first) {
    FillRegion* forest = nullptr;
    for (FillRegion* o = first; o; o = o->next) {
        o->sibling = o->child = nullptr;
        int32_t sx, sy;
        for (FillRegion* r = forest; r;) {
            // Read first, because both branches below overwrite the sibling link.
            FillRegion* nextRoot = r->sibling;
            r->SamplePoint(&sx, &sy);
            if (o->ContainsCell(sx, sy)) {
                r->sibling = o->child;
                o->child = r;
            } else {
                r->sibling = o->sibling;
                o->sibling = r;
            }
            r = nextRoot;
        }
        forest = o;
    }
}

namespace {

// Only bit 1 counts, not the colour bytes, so a black cell can still be covered.
bool Covered(uint32_t word) {
    return (word & 2u) != 0;
}

void ClampColour(int32_t c[3]) {
    for (int i = 0; i < 3; ++i)
        c[i] = std::clamp(c[i], 0, 255);
}

// The inside cells of the region's last fill, row by row.
template <class Visit> void ForInside(RegionMap& map, const OSIRect& r, Visit visit) {
    // The rectangle is cut to the map, as an outline may reach its border or beyond. Right and
    // bottom are exclusive, matching the rectangle FillOutline returns.
    for (int32_t y = std::max<int32_t>(r.top, 0); y < std::min<int32_t>(r.bottom, map.height); ++y)
        for (int32_t x = std::max<int32_t>(r.left, 0); x < std::min<int32_t>(r.right, map.width);
             ++x) {
            const uint32_t w = map.GetCell(x, y);
            if (w & 1u) visit(x, y, w);
        }
}

// Marks the region's cells; false (kind -1) when there are none or the first is background.
bool MarkAndTest(RegionMap& map, FillRegion& region, OSIRect* rect) {
    map.FillOutline(region, rect);
    bool any = false, covered = false;
    ForInside(map, *rect, [&](int32_t, int32_t, uint32_t w) {
        if (any) return;
        any = true;
        covered = Covered(w);
    });
    if (!any || !covered) {
        region.kind = -1;
        return false;
    }
    return true;
}

// Works from a single cell and needs no fill beforehand. A word of 0xFF800002 gives 255, 128, 0,
// with bit 1 marking it as covered.
void SolidFromSample(RegionMap& map, FillRegion& region) {
    int32_t x, y;
    region.SamplePoint(&x, &y);
    const uint32_t w = map.GetCell(x, y);
    if (!Covered(w)) {
        region.kind = -1;
        return;
    }
    region.kind = 0;
    region.colour1[0] = int32_t(w >> 24);
    region.colour1[1] = int32_t((w >> 16) & 255);
    region.colour1[2] = int32_t((w >> 8) & 255);
}

void Channels(uint32_t w, double c[3]) {
    c[0] = double(w >> 24);
    c[1] = double((w >> 16) & 255);
    c[2] = double((w >> 8) & 255);
}

} // namespace

void SampleRegionColours(RegionMap& map, FillRegion* first) {
    map.ClearInsideBits();
    for (FillRegion* r = first; r; r = r->next)
        SolidFromSample(map, *r);
}

void AverageRegionColours(RegionMap& map, FillRegion* first) {
    // FillOutline toggles bit 0 and clears only the rows of the previous fill, so stale bits
    // elsewhere must be gone before the first region.
    map.ClearInsideBits();
    for (FillRegion* r = first; r; r = r->next) {
        OSIRect rect;
        if (!MarkAndTest(map, *r, &rect)) continue;
        double sum[3] = {0, 0, 0};
        double count = 0;
        ForInside(map, rect, [&](int32_t, int32_t, uint32_t w) {
            double c[3];
            Channels(w, c);
            for (int i = 0; i < 3; ++i)
                sum[i] += c[i];
            count += 1;
        });
        r->kind = 0;
        // MarkAndTest has found at least one cell, so count is not zero. The mean is truncated:
        // 301 over 2 cells gives 150.
        for (int i = 0; i < 3; ++i)
            r->colour1[i] = int32_t(sum[i] / count);
        ClampColour(r->colour1);
    }
}

void FitRegionGradients(RegionMap& map, FillRegion* first) {
    map.ClearInsideBits();
    for (FillRegion* r = first; r; r = r->next) {
        OSIRect rect;
        if (!MarkAndTest(map, *r, &rect)) continue;
        auto brightness = [](uint32_t w) {
            return int32_t(w >> 24) + int32_t((w >> 16) & 255) + int32_t((w >> 8) & 255);
        };
        // The limits continue from the values in the region. With the initial 1000 and 0 the first
        // cell sets both, as a sum of three bytes lies between 0 and 765.
        ForInside(map, rect, [&](int32_t, int32_t, uint32_t w) {
            r->brightMin = std::min(r->brightMin, brightness(w));
            r->brightMax = std::max(r->brightMax, brightness(w));
        });
        // A uniform region would make range zero and the divisions below meaningless, so it
        // becomes a solid fill.
        if (r->brightMin >= r->brightMax) {
            SolidFromSample(map, *r);
            continue;
        }
        r->kind = 1;
        const float range = float(r->brightMax - r->brightMin);
        double swd = 0, swb = 0, sx = 0, sy = 0, cb[3] = {0, 0, 0}, cd[3] = {0, 0, 0};
        ForInside(map, rect, [&](int32_t x, int32_t y, uint32_t w) {
            const int32_t b = brightness(w);
            // Only the darkest and brightest quarters of the range carry weight. With limits 100
            // and 500, cells below 200 count as dark and those above 400 as bright; 450 gives a
            // bright weight of about 0.5.
            const double wd = GradientWeight(float(r->brightMax - b) / range);
            const double wb = GradientWeight(float(b - r->brightMin) / range);
            double c[3];
            Channels(w, c);
            swd += wd;
            swb += wb;
            sx += x * wb;
            sy += y * wb;
            for (int i = 0; i < 3; ++i) {
                cb[i] += c[i] * wb;
                cd[i] += c[i] * wd;
            }
        });
        // The bright cells give the centre and colour1, the dark cells colour2.
        if (swb > 0.0) {
            r->centreX = int32_t(sx / swb);
            r->centreY = int32_t(sy / swb);
            for (int i = 0; i < 3; ++i)
                r->colour1[i] = int32_t(cb[i] / swb);
        }
        if (swd > 0.0)
            for (int i = 0; i < 3; ++i)
                r->colour2[i] = int32_t(cd[i] / swd);
        ClampColour(r->colour1);
        ClampColour(r->colour2);
        // A second pass over the cells is needed because the distances are measured from the
        // centre just found. The radius is the weighted mean distance of the dark cells.
        double sd = 0, sdist = 0;
        ForInside(map, rect, [&](int32_t x, int32_t y, uint32_t w) {
            const double wd = GradientWeight(float(r->brightMax - brightness(w)) / range);
            const double dx = x - r->centreX, dy = y - r->centreY;
            sd += wd;
            sdist += wd * std::sqrt(dx * dx + dy * dy);
        });
        if (sd > 0.0) r->radius = int32_t(sdist / sd);
    }
}

namespace {

// A solid fill is compared by colour1 alone, since its gradient fields have no meaning.
bool EqualFills(const FillRegion& a, const FillRegion& b) {
    if (a.kind != b.kind) return false;
    auto same = [](const int32_t p[3], const int32_t q[3]) {
        return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
    };
    if (a.kind == 0) return same(a.colour1, b.colour1);
    return a.radius == b.radius && a.centreX == b.centreX && a.centreY == b.centreY &&
           same(a.colour1, b.colour1) && same(a.colour2, b.colour2);
}

} // namespace

void AssignChainFills(RegionMap& map, FillRegion* first, EdgeChain* chains) {
    // Cells hold an owner as its list position from 1 (kept meanwhile in the style index,
    // which NumberFillStyles sets afresh), 0 for none.
    // Positions map back through a table, or by walking the list when the table cannot be had.
    std::vector<FillRegion*> byWord;
    int32_t position = 0;
    for (FillRegion* r = first; r; r = r->next) {
        r->owner = r->kind == 0 || r->kind == 1 ? r : nullptr;
        r->styleIndex = ++position;
    }
    try {
        byWord.reserve(size_t(position) + 1);
        // Entry 0 stands for no owner, so a cell value indexes the table directly.
        byWord.push_back(nullptr);
        for (FillRegion* r = first; r; r = r->next)
            byWord.push_back(r);
    } catch (const std::bad_alloc&) {
        byWord.clear();
    }
    // The earliest of several equal fills becomes the owner. Regions already taken over no longer
    // own themselves and are skipped, so an owner link is never more than one hop long.
    for (FillRegion* o = first; o; o = o->next) {
        if (o->owner != o) continue;
        for (FillRegion* p = o->next; p; p = p->next)
            if (p->owner == p && EqualFills(*o, *p)) p->owner = o;
    }
    // The colours are lost from here on. Holes must already be nested, or an outer region later in
    // the list would overwrite the cells of those inside it.
    map.Clear();
    for (FillRegion* r = first; r; r = r->next) {
        const OSIRect rect = map.FillOutline(*r);
        // The shift keeps bits 0 and 1 free for the fill marks: position 5 is stored as 20 and
        // read back with a shift to the right.
        const uint32_t ownerWord = r->owner ? uint32_t(r->owner->styleIndex) << 2 : 0u;
        ForInside(map, rect,
                  [&](int32_t x, int32_t y, uint32_t) { map.SetCell(x, y, ownerWord, 0); });
    }
    auto owner = [&](int32_t x, int32_t y) -> FillRegion* {
        if (!map.Inside(x, y)) return nullptr;
        const uint32_t at = map.GetCell(x, y) >> 2;
        if (!byWord.empty()) return byWord[at];
        FillRegion* r = at ? first : nullptr;
        for (uint32_t i = 1; r && i < at; ++i)
            r = r->next;
        return r;
    };
    for (EdgeChain* c = chains; c; c = c->next) {
        if (c->points.size() < 2) continue;
        const int32_t x0 = c->points[0]->x, y0 = c->points[0]->y;
        const int32_t dx = c->points[1]->x - x0, dy = c->points[1]->y - y0;
        // Finds the cells on both sides of the first unit step. From (3,4) going right, left is
        // cell (3,3) and right is (3,4). The shift rounds down where a division would not: going
        // down at x = 0, the right cell becomes -1, outside the map, and has no owner.
        c->left = owner((2 * x0 + dx + dy) >> 1, (2 * y0 + dy - dx) >> 1);
        c->right = owner((2 * x0 + dx - dy) >> 1, (2 * y0 + dy + dx) >> 1);
    }
}

// Numbers only the regions that a chain refers to, from 1 in list order. If the first and third of
// three are used they get 1 and 2, while the second keeps 0 and loses its owner. Regions merged
// into another's fill are among those dropped.
void NumberFillStyles(FillRegion* first, EdgeChain* chains) {
    for (FillRegion* r = first; r; r = r->next)
        r->styleIndex = 0;
    for (EdgeChain* c = chains; c; c = c->next) {
        if (c->left) c->left->styleIndex = 1;
        if (c->right) c->right->styleIndex = 1;
    }
    int32_t counter = 1;
    for (FillRegion* r = first; r; r = r->next) {
        if (r->styleIndex)
            r->styleIndex = counter++;
        else
            r->owner = nullptr;
    }
}

// The edge chains are not freed here, and their left and right pointers must not be followed
// afterwards.
void FreeFillRegions(FillRegion** head) {
    for (FillRegion* r = *head; r;) {
        FillRegion* next = r->next;
        delete r;
        r = next;
    }
    *head = nullptr;
}
