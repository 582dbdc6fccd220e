// Contour tessellator: the test of a contour against an outline and its holes, and the search
// for the contours each outline takes in.
#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "geometry/triangulate/ContourHoleLevels.h"
#include "geometry/triangulate/ContourTessellator.h"

using contour_crossings::OddRight;

// Even-odd count of the edges of the outline and of the holes it holds already that a ray from
// this contour's first point towards +x crosses.
bool ContourTessellator::Contains(const ContourTessellator* outline) const {
    const double x = edges_->start->work[0], y = edges_->start->work[1];
    bool inside = OddRight(outline->edges_, x, y);
    for (const ContourTessellator* h = outline->holes_; h; h = h->next_)
        inside ^= OddRight(h->edges_, x, y);
    return inside;
}

// The first point of every contour in a box tree, in chain order; the contours are held here
// (the chain left empty) until they are taken or released. A contour holds a point only when
// the point lies within the contour's box (its edges spanning the point's height come in pairs:
// a point left of them all crosses an even number, one right of them all none), so the contours
// an outline takes in lie in the boxes of the outline and of the holes it has taken, widened by
// more than the rounding of the crossings. First points at the very same place are one item.
ContourTessellator::HoleSearch::HoleSearch(ContourTessellator** chain) : chain_(chain) {
    constexpr size_t kFewContours = 16;
    if (!PlaneBoxSearchesOn()) return;
    try {
        for (ContourTessellator* c = *chain; c; c = c->next_) {
            PlaneBox b{INFINITY, INFINITY, -INFINITY, -INFINITY};
            for (const MeshVertex* v = c->vertices_; v; v = v->next) {
                const double x = v->work[0], y = v->work[1];
                if (!std::isfinite(x) || !std::isfinite(y)) return;
                b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
                largest_ = std::max({largest_, std::fabs(x), std::fabs(y)});
            }
            contours_.push_back(c);
            boxes_.push_back(b);
        }
        const size_t n = contours_.size();
        if (n < kFewContours) return;
        for (const ContourTessellator* c : contours_) {
            spansFrom_.push_back(spans_.size());
            for (const ContourEdge* e = c->edges_; e; e = e->next) {
                const MeshVertex* low = e->start;
                const MeshVertex* high = e->end;
                if (high->work[1] < low->work[1]) std::swap(low, high);
                spans_.push_back({low->work[0], low->work[1], high->work[0], high->work[1]});
                std::pair<int32_t, int32_t> grid{INT32_MAX, INT32_MIN};
                for (const double v : {low->work[0], low->work[1], high->work[0], high->work[1]})
                    WidenGridBits(v, &grid.first, &grid.second);
                spanGrids_.push_back(grid);
            }
        }
        spansFrom_.push_back(spans_.size());
        held_.reserve(n); // so Hold never allocates but in the level tree
        heldSpans_.reserve(spans_.size());
        margin_ = 1e-9 * largest_ + 1e-300;
        // Past the rounding of a crossing and of the bounds reckoned for it (a few dozen units in
        // the last place of the largest coordinate).
        rounding_ = 0x1p-47 * largest_ + 1e-300;
        // Beyond this the differences of the ends could overflow.
        if (largest_ <= 1e150) {
            std::vector<double> heights;
            heights.reserve(2 * spans_.size());
            for (const Span& s : spans_)
                heights.insert(heights.end(), {s.yl, s.yh});
            std::sort(heights.begin(), heights.end());
            heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
            heldLevels_.Build(std::move(heights), margin_);
            levelsOn_ = true;
        }
        for (PlaneBox& b : boxes_)
            b.x0 -= margin_, b.y0 -= margin_, b.x1 += margin_, b.y1 += margin_;
        const auto place = [&](int32_t k) {
            const MeshVertex* v = contours_[size_t(k)]->edges_->start;
            return std::pair(std::bit_cast<uint64_t>(v->work[0]),
                             std::bit_cast<uint64_t>(v->work[1]));
        };
        byPlace_.resize(n);
        for (size_t k = 0; k < n; ++k)
            byPlace_[k] = int32_t(k);
        std::stable_sort(byPlace_.begin(), byPlace_.end(),
                         [&](int32_t a, int32_t b) { return place(a) < place(b); });
        std::vector<double> levels(n);
        for (size_t k = 0; k < n; ++k)
            levels[k] = contours_[k]->edges_->start->work[1];
        std::sort(levels.begin(), levels.end());
        levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
        levelOf_.resize(n);
        firsts_.resize(n);
        for (size_t k = 0; k < n; ++k) {
            const MeshVertex* v = contours_[k]->edges_->start;
            firsts_[k] = {v->work[0], v->work[1]};
        }
        for (size_t k = 0; k < n; ++k)
            levelOf_[k] = int32_t(std::lower_bound(levels.begin(), levels.end(),
                                                   contours_[k]->edges_->start->work[1]) -
                                  levels.begin());
        levelTests_.assign(levels.size(), 0);
        placeOf_.resize(n);
        std::vector<double> xs, ys;
        std::vector<int32_t> firsts;
        for (size_t i = 0; i < n; ++i) {
            const int32_t k = byPlace_[i];
            if (i == 0 || place(k) != place(byPlace_[i - 1])) {
                const MeshVertex* v = contours_[size_t(k)]->edges_->start;
                xs.push_back(v->work[0]);
                ys.push_back(v->work[1]);
                firsts.push_back(k);
                placeStart_.push_back(int32_t(i));
                left_.push_back(0);
                lastLeft_.push_back(-1);
            }
            placeOf_[size_t(k)] = int32_t(xs.size() - 1);
            ++left_.back();
            lastLeft_.back() = k;
        }
        placeStart_.push_back(int32_t(n));
        leftFrom_.resize(n + 1);
        for (size_t i = 0; i <= n; ++i)
            leftFrom_[i] = int32_t(i);
        taken_.assign(n, 0);
        queued_.assign(xs.size(), 0);
        places_.Build(xs, ys, firsts, lastLeft_);
        pending_.assign(size_t(places_.Nodes()), -1);
        ListNodes();
        std::vector<PlaneBox> edgeBoxes;
        edgeBoxes.reserve(spans_.size());
        for (const Span& s : spans_)
            edgeBoxes.push_back({std::min(s.xl, s.xh) - margin_, s.yl - margin_,
                                 std::max(s.xl, s.xh) + margin_, s.yh + margin_});
        heldEdges_.Build(edgeBoxes);
        for (int32_t i = 0; i < heldEdges_.Size(); ++i)
            heldEdges_.Remove(i);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (size_t i = 0; i < contours_.size(); ++i) {
        contours_[i]->order_ = int32_t(i);
        contours_[i]->next_ = nullptr;
    }
    *chain_ = nullptr;
    on_ = true;
}

ContourTessellator::HoleSearch::~HoleSearch() {
    Release();
}

// The contours not yet taken back on the chain, in order.
void ContourTessellator::HoleSearch::Release() {
    if (!on_) return;
    on_ = false;
    ContourTessellator** link = chain_;
    for (size_t i = next_; i < contours_.size(); ++i) {
        if (taken_[i]) continue;
        *link = contours_[i];
        link = &contours_[i]->next_;
    }
    *link = nullptr;
}

// Nodes of many places get a list, those whose children both have one merging theirs.
void ContourTessellator::HoleSearch::ListNodes() {
    constexpr int32_t kListedPlaces = 64;
    const int32_t nodes = places_.Nodes();
    listOf_.assign(size_t(nodes), {-1, -1});
    std::vector<int32_t> stack;
    // Children come after their parent.
    for (int32_t node = nodes - 1; node >= 0; --node) {
        if (places_.Leaf(node) || places_.At(node).points < kListedPlaces) continue;
        const size_t from = listed_.size();
        const std::pair<int32_t, int32_t> a = listOf_[size_t(places_.FirstChild(node))];
        const std::pair<int32_t, int32_t> b = listOf_[size_t(places_.SecondChild(node))];
        if (a.first >= 0 && b.first >= 0) {
            listed_.resize(from + size_t(a.second - a.first + b.second - b.first));
            const auto at = listed_.begin();
            std::merge(at + a.first, at + a.second, at + b.first, at + b.second,
                       at + ptrdiff_t(from));
        } else {
            stack.assign(1, node);
            while (!stack.empty()) {
                const int32_t at = stack.back();
                stack.pop_back();
                if (!places_.Leaf(at)) {
                    stack.push_back(places_.FirstChild(at));
                    stack.push_back(places_.SecondChild(at));
                    continue;
                }
                for (int32_t i = 0; i < places_.At(at).count; ++i) {
                    const int32_t place = places_.Item(at, i);
                    listed_.insert(listed_.end(), byPlace_.begin() + placeStart_[size_t(place)],
                                   byPlace_.begin() + placeStart_[size_t(place) + 1]);
                }
            }
            std::sort(listed_.begin() + ptrdiff_t(from), listed_.end());
        }
        listOf_[size_t(node)] = {int32_t(from), int32_t(listed_.size())};
        listed_.push_back(places_.kGone);
    }
    listSkip_.resize(listed_.size());
    for (size_t i = 0; i < listSkip_.size(); ++i)
        listSkip_[i] = int32_t(i);
}

int32_t ContourTessellator::HoleSearch::ListedAfter(int32_t node, int32_t after) {
    const std::pair<int32_t, int32_t> list = listOf_[size_t(node)];
    const auto at = listed_.begin();
    auto i = int32_t(std::upper_bound(at + list.first, at + list.second, after) - at);
    // A contour taken is passed over from the first search to meet it on.
    for (;;) {
        while (listSkip_[size_t(i)] != i) {
            listSkip_[size_t(i)] = listSkip_[size_t(listSkip_[size_t(i)])];
            i = listSkip_[size_t(i)];
        }
        if (i == list.second || !taken_[size_t(listed_[size_t(i)])]) return listed_[size_t(i)];
        listSkip_[size_t(i)] = i + 1;
    }
}

void ContourTessellator::HoleSearch::Take(int32_t k) {
    taken_[size_t(k)] = 1;
    const int32_t p = placeOf_[size_t(k)];
    const auto from = byPlace_.begin() + placeStart_[size_t(p)];
    const auto to = byPlace_.begin() + placeStart_[size_t(p) + 1];
    const size_t i = size_t(std::lower_bound(from, to, k) - byPlace_.begin());
    leftFrom_[i] = int32_t(i + 1);
    --left_[size_t(p)];
    if (places_.Key(p) == k) places_.SetKey(p, left_[size_t(p)] ? NextLeft(p, k) : places_.kGone);
    if (lastLeft_[size_t(p)] == k) {
        int32_t last = -1;
        for (size_t j = i; j > size_t(placeStart_[size_t(p)]);) {
            if (!taken_[size_t(byPlace_[--j])]) {
                last = byPlace_[j];
                break;
            }
        }
        lastLeft_[size_t(p)] = last;
        if (!queued_[size_t(p)]) places_.SetValue(p, last);
    }
}

// The edges as packed, in the order taken: the same crossings as OddRight, read through
// without a walk along the holes and their vertices.
void ContourTessellator::HoleSearch::Hold(int32_t k) {
    const size_t from = heldSpans_.size();
    heldSpans_.insert(heldSpans_.end(), spans_.begin() + ptrdiff_t(spansFrom_[size_t(k)]),
                      spans_.begin() + ptrdiff_t(spansFrom_[size_t(k) + 1]));
    held_.push_back({boxes_[size_t(k)], from, heldSpans_.size()});
    // Few edges are read through faster than the tree is kept.
    constexpr size_t kFewSpans = 128;
    if (!levelsOn_ || heldSpans_.size() < kFewSpans) return;
    try {
        for (; inLevels_ < heldSpans_.size(); ++inLevels_) {
            const Span& s = heldSpans_[inLevels_];
            if (s.yl < s.yh) heldLevels_.Insert(int32_t(inLevels_), s.xl, s.yl, s.xh, s.yh);
        }
    } catch (const std::bad_alloc&) {
        levelsOn_ = false;
        heldLevels_.Clear();
    }
}

// The outline's edges are counted wherever the point lies. The level tree counts the edges of
// every hole, those whose box does not hold the point too: they cross the ray an even number of
// times, as their boxes are widened past the rounding of the crossings.
bool ContourTessellator::HoleSearch::OddHeld(double x, double y) const {
    bool odd = false;
    const auto cross = [&](const Span& s) {
        if (!(s.yl <= y && y < s.yh)) return;
        if (s.xl + (s.xh - s.xl) * (y - s.yl) / (s.yh - s.yl) > x) odd = !odd;
    };
    if (levelsOn_ && inLevels_ > 0) {
        return heldLevels_.OddRight(x, y, [&](int32_t i) {
            const Span& s = heldSpans_[size_t(i)];
            return s.xl + (s.xh - s.xl) * (y - s.yl) / (s.yh - s.yl) > x;
        });
    }
    for (size_t i = 0; i < held_.size(); ++i) {
        const Held& h = held_[i];
        if (i > 0 && !h.box.Contains(x, y)) continue;
        for (const Span* s = heldSpans_.data() + h.from; s != heldSpans_.data() + h.to; ++s)
            cross(*s);
    }
    return odd;
}

// The level tree holds every held edge not lying level once it is used; those lying level never
// meet a level as Crossing takes it.
void ContourTessellator::HoleSearch::HeldCrossings(double y, std::vector<double>* xs) const {
    const auto add = [&](const Span& s) {
        if (s.yl <= y && y < s.yh) xs->push_back(s.xl + (s.xh - s.xl) * (y - s.yl) / (s.yh - s.yl));
    };
    if (levelsOn_ && inLevels_ > 0) {
        heldLevels_.ForEachSpanning(y, [&](int32_t i) { add(heldSpans_[size_t(i)]); });
        return;
    }
    for (const Span& s : heldSpans_)
        add(s);
}

int32_t ContourTessellator::HoleSearch::NextLeft(int32_t place, int32_t after) {
    const auto from = byPlace_.begin() + placeStart_[size_t(place)];
    const auto to = byPlace_.begin() + placeStart_[size_t(place) + 1];
    const int32_t start = int32_t(std::upper_bound(from, to, after) - byPlace_.begin());
    int32_t i = start;
    while (leftFrom_[size_t(i)] != i)
        i = leftFrom_[size_t(i)];
    for (int32_t j = start; j != i;) {
        const int32_t next = leftFrom_[size_t(j)];
        leftFrom_[size_t(j)] = i;
        j = next;
    }
    return i < placeStart_[size_t(place) + 1] ? byPlace_[size_t(i)] : -1;
}

ContourTessellator* ContourTessellator::HoleSearch::NextOutline() {
    if (!on_) {
        ContourTessellator* outline = *chain_;
        if (outline) {
            *chain_ = outline->next_;
            outline->next_ = nullptr;
        }
        return outline;
    }
    while (next_ < contours_.size() && taken_[next_])
        ++next_;
    if (next_ == contours_.size()) return nullptr;
    Take(int32_t(next_));
    return contours_[next_++];
}

// Looks, for each place in the box of contour `from`, at the first contour there after the one
// last tested that is left, when the chain reaches it. The places are reached through the nodes
// of the place tree, each taken up at the first contour after the one last tested left under it:
// a node that lies where the outline and the holes taken by then surely give an even count is
// passed over whole, as each of its contours would be tested and left until a hole whose box
// holds it is taken, whose own search then reaches it.
void ContourTessellator::HoleSearch::Enqueue(int32_t from) {
    if (!places_.Empty()) Push(0, boxes_[size_t(from)]);
}

namespace {
double Area(const PlaneBox& b) {
    return (b.x1 - b.x0) * (b.y1 - b.y0);
}
} // namespace

// A node waits on one search at a time: a later search of it over a box overlapping that search's
// joins it, widening its box to hold both where that adds less than the overlap, so holes whose
// boxes overlap search each node once, not once each. A wider box only has more places tested.
void ContourTessellator::HoleSearch::Push(int32_t node, const PlaneBox& box) {
    const PlaceOrderTree::Node& n = places_.At(node);
    if (n.key == places_.kGone || n.last <= tested_ || !n.box.Overlaps(box)) return;
    int32_t& pending = pending_[size_t(node)];
    if (pending >= 0) {
        Search& s = searches_[size_t(pending)];
        const PlaneBox& b = s.box;
        if (b.x0 <= box.x0 && b.y0 <= box.y0 && box.x1 <= b.x1 && box.y1 <= b.y1) return;
        const PlaneBox both{std::min(b.x0, box.x0), std::min(b.y0, box.y0), std::max(b.x1, box.x1),
                            std::max(b.y1, box.y1)};
        if (Area(both) <= Area(b) + Area(box)) {
            const int32_t key = FirstAfter(node, box);
            if (key < 0) return;
            s.box = both;
            if (key >= s.key) return;
            // Taken up sooner: the entry queued before is passed over.
            s.key = key;
            queue_.push_back({key, -1, node, pending});
            std::push_heap(queue_.begin(), queue_.end(), std::greater<>());
            return;
        }
    }
    const int32_t key = FirstAfter(node, box);
    if (key < 0) return;
    pending = int32_t(searches_.size());
    searches_.push_back({box, key});
    queue_.push_back({key, -1, node, pending});
    std::push_heap(queue_.begin(), queue_.end(), std::greater<>());
}

// The first contour left after the one last tested, at a place under the node in the box, or -1
// when there is none: the node is taken up when the chain reaches it, so that the holes taken
// before then may let it be passed over whole. Places queued count too, as they may be tested
// and left before then. A node of a list lying in the box gives its first after that one from the
// list. When that takes more than a few nodes to find, the bound the node's own key gives.
int32_t ContourTessellator::HoleSearch::FirstAfter(int32_t node, const PlaneBox& box) {
    constexpr int32_t kFewNodes = 32;
    const int32_t after = tested_;
    int32_t first = places_.kGone, budget = kFewNodes;
    std::vector<int32_t>& stack = firstStack_;
    stack.assign(1, node);
    while (!stack.empty()) {
        const int32_t at = stack.back();
        stack.pop_back();
        const PlaceOrderTree::Node& a = places_.At(at);
        if (a.key == places_.kGone || a.last <= after || a.key >= first || !a.box.Overlaps(box))
            continue;
        if (a.key > after) {
            first = a.key;
            continue;
        }
        if (listOf_[size_t(at)].first >= 0 && box.x0 <= a.box.x0 && box.y0 <= a.box.y0 &&
            a.box.x1 <= box.x1 && a.box.y1 <= box.y1) {
            first = std::min(first, ListedAfter(at, after));
            continue;
        }
        if (--budget < 0) return std::max(places_.At(node).key, after + 1);
        if (!places_.Leaf(at)) {
            stack.push_back(places_.SecondChild(at));
            stack.push_back(places_.FirstChild(at));
            continue;
        }
        for (int32_t i = 0; i < a.count; ++i) {
            const int32_t place = places_.Item(at, i);
            if (places_.Key(place) == places_.kGone ||
                !box.Contains(places_.X(place), places_.Y(place)))
                continue;
            const int32_t k = NextLeft(place, after);
            if (k >= 0) first = std::min(first, k);
        }
    }
    return first == places_.kGone ? -1 : first;
}

// A place is queued with the first contour there after the one last tested that is left, unless
// it is queued already (with that contour: the queue runs in chain order).
void ContourTessellator::HoleSearch::Expand(const Entry& entry) {
    const int32_t node = entry.node;
    Search& search = searches_[size_t(entry.search)];
    if (search.key != entry.key) return;
    search.key = -1;
    if (pending_[size_t(node)] == entry.search) pending_[size_t(node)] = -1;
    const PlaneBox box = search.box;
    const PlaceOrderTree::Node& n = places_.At(node);
    if (n.key == places_.kGone || n.last <= tested_) return;
    // Contours taken since it was queued: it waits for the first left.
    if (n.key > entry.key) {
        Push(node, box);
        return;
    }
    // Places all on one kept level are passed over where no crossing of it lies among them, and
    // their node is taken apart down to its leaves (each crossing met costs a few of them).
    const bool level = n.box.y0 == n.box.y1 && levels_ && !places_.Leaf(node);
    if (level && levels_->EvenOver(n.box.y0, n.box.x0, n.box.x1)) return;
    // A small node is searched at once, as a search can always be made early.
    constexpr int32_t kFewPoints = 64;
    if (level && n.points <= kFewPoints) {
        Push(places_.FirstChild(node), box);
        Push(places_.SecondChild(node), box);
        return;
    }
    // Where the boxes seldom clear the edges, the tests stop paying for themselves: they go on
    // while they pass over a node often enough, or pass over enough places for the edges they
    // meet. A node of many places is always tried: a test costs a few dozen edges at most,
    // far less than queueing its places. A small node that an edge passing near keeps is taken
    // apart too: the edge may leave either part clear (a column of places beside others, an
    // edge ending among them).
    constexpr int64_t kEdgesPerPlace = 16;
    constexpr int32_t kWorthATry = 1024;
    bool near = false;
    if (!places_.Leaf(node) && (n.points >= kWorthATry || unsure_ < 64 + 8 * sure_ ||
                                edgesMet_ < 4096 + kEdgesPerPlace * passedOver_)) {
        if (SurelyOutside(node, &near)) {
            ++sure_;
            passedOver_ += n.points;
            return;
        }
        ++unsure_;
    }
    if (n.points > kFewPoints || near) {
        Push(places_.FirstChild(node), box);
        Push(places_.SecondChild(node), box);
        return;
    }
    std::vector<int32_t>& stack = stack_;
    stack.assign(1, node);
    while (!stack.empty()) {
        const int32_t at = stack.back();
        stack.pop_back();
        const PlaceOrderTree::Node& a = places_.At(at);
        if (a.key == places_.kGone || a.last <= tested_ || !a.box.Overlaps(box)) continue;
        if (!places_.Leaf(at)) {
            stack.push_back(places_.SecondChild(at));
            stack.push_back(places_.FirstChild(at));
            continue;
        }
        for (int32_t i = 0; i < a.count; ++i) {
            const int32_t place = places_.Item(at, i);
            if (places_.Key(place) == places_.kGone || queued_[size_t(place)] ||
                !box.Contains(places_.X(place), places_.Y(place)))
                continue;
            // Contours there tested already, or passed while the place was queued, had their
            // turn.
            const int32_t k = NextLeft(place, tested_);
            if (k < 0) continue;
            queued_[size_t(place)] = 1;
            places_.SetValue(place, -1);
            queue_.push_back({k, place, -1, -1});
            std::push_heap(queue_.begin(), queue_.end(), std::greater<>());
        }
    }
}

// Whether the edge from s to t can make the count differ over the node's points. Its box must
// meet the node's box widened. An edge lying level is never counted, but where it passes through
// the box at a height above the box's lowest it parts points counted by an edge right of the box
// from points that edge passes under. Any other edge is clear when its x at the two ends of the
// heights it shares with the widened box lie beyond the same side of it by more than the
// widening again (the rounding of those two x being far less): between them the edge is
// straight, so it is beyond all along, and the count of each contour whose edges are all clear is
// one over the box. Points along a diagonal, whose box the edges along it cross, are bounded by
// the band of their y - x (or y + x) instead: over the heights the edge shares with the box, the
// edge's x - y (or x + y) moves one way, so where it and the band's ends leave the crossing on
// one side of every point by more than the rounding of the test, the edge passes by the band
// within the box, and *band is set.
bool ContourTessellator::HoleSearch::Near(int32_t edge, const PlaceOrderTree::Node& n,
                                          bool* band) const {
    const Span& span = spans_[size_t(edge)];
    const double s[2]{span.xl, span.yl}, t[2]{span.xh, span.yh};
    const PlaneBox& box = n.box;
    const PlaneBox b{std::min(s[0], t[0]) - margin_, std::min(s[1], t[1]) - margin_,
                     std::max(s[0], t[0]) + margin_, std::max(s[1], t[1]) + margin_};
    if (!b.Overlaps(box)) return false;
    if (s[1] == t[1]) return box.y0 < s[1] && s[1] <= box.y1;
    // An upright edge meets every level it spans exactly at its x, so it never lies right of a
    // point there: over a box of no width at that x it counts for none of the points.
    if (s[0] == t[0] && box.x0 == s[0] && box.x1 == s[0]) return false;
    const double* low = s[1] < t[1] ? s : t;
    const double* high = s[1] < t[1] ? t : s;
    const double y0 = std::max(low[1], box.y0 - margin_), y1 = std::min(high[1], box.y1 + margin_);
    const auto at = [&](double y) {
        return low[0] + (high[0] - low[0]) * (y - low[1]) / (high[1] - low[1]);
    };
    const double xa = at(y0), xb = at(y1);
    const double reach = 2.0 * margin_;
    if (std::max(xa, xb) < box.x0 - reach || std::min(xa, xb) > box.x1 + reach) return false;
    // On a grid of 2^unit, coordinates below 2^(unit + bits), the edge's spans dx and dy in units
    // such that dx dy and each of them times 2^bits stay below 2^51, the test reckons dx (y - yl)
    // exactly, its quotient by dy falls on the side of x - xl the exact one does (by less than
    // the least gap a nonzero one leaves), and so does the sum: the test's crossing compares with
    // a point's x as the exact one does, a point on the edge being left of it. The sign of
    // dx (y - yl) - dy (x - xl) is reckoned exactly in whole units, bounded over the box and the
    // bands, and where it is the same for every point (or is never above 0) the edge passes by
    // the points moved an infinitesimal step right.
    const auto& grid = spanGrids_[size_t(edge)];
    const int32_t unit = std::min(n.low, grid.first), top = std::max(n.high, grid.second);
    const int32_t bits = top - unit;
    const auto whole = [&](double v) { return int64_t(std::ldexp(v, -unit)); };
    const int64_t dx = bits <= 48 ? whole(high[0]) - whole(low[0]) : 0;
    const int64_t dy = bits <= 48 ? whole(high[1]) - whole(low[1]) : 0;
    const double adx = std::fabs(double(dx)), ady = double(dy);
    if (bits <= 48 && unit >= -500 && top <= 500 && adx * ady < 0x1p51 &&
        std::ldexp(std::max(adx, ady), bits) < 0x1p51) {
        const int64_t xl = whole(low[0]), yl = whole(low[1]);
        const int64_t k = dy * xl - dx * yl;
        int64_t from = INT64_MIN, to = INT64_MAX;
        // Narrows [from, to] to what k + a p + b q takes for p in [p0, p1], q in [q0, q1].
        const auto bound = [&](int64_t a, double p0, double p1, int64_t b, double q0, double q1) {
            const int64_t ap0 = a * whole(p0), ap1 = a * whole(p1);
            const int64_t bq0 = b * whole(q0), bq1 = b * whole(q1);
            from = std::max(from, k + std::min(ap0, ap1) + std::min(bq0, bq1));
            to = std::min(to, k + std::max(ap0, ap1) + std::max(bq0, bq1));
        };
        bound(dx, box.y0, box.y1, -dy, box.x0, box.x1);
        bound(dx, n.u0, n.u1, dx - dy, box.x0, box.x1);
        bound(dx, n.v0, n.v1, -dx - dy, box.x0, box.x1);
        if (to <= 0 || from > 0) {
            *band = true;
            return false;
        }
        return true;
    }
    const double ya = std::max(low[1], box.y0), yb = std::min(high[1], box.y1);
    if (ya > yb) return true;
    const double ca = at(ya), cb = at(yb);
    const bool clear = std::min(ca - ya, cb - yb) + n.u0 > rounding_ ||
                       std::max(ca - ya, cb - yb) + n.u1 < -rounding_ ||
                       std::min(ca + ya, cb + yb) - n.v1 > rounding_ ||
                       std::max(ca + ya, cb + yb) - n.v0 < -rounding_;
    if (clear) *band = true;
    return !clear;
}

// No edge of the outline or of its holes whose widened box meets the node's box is near its
// points, so the count is the same over them, far from where rounding could decide, and it is
// even at a corner of the box, or at one of the points where the bands decided. Past a few edges
// the node is left to its places; *near is set where one of the few was near.
bool ContourTessellator::HoleSearch::SurelyOutside(int32_t node, bool* near) {
    constexpr int32_t kEdges = 48;
    const PlaceOrderTree::Node& n = places_.At(node);
    int32_t edges = 0;
    bool band = false;
    const bool unsure = heldEdges_.SearchBox(
        n.box, [&](int32_t i) { return ++edges > kEdges || (*near = Near(i, n, &band)); });
    edgesMet_ += edges + 1;
    if (unsure) return false;
    if (!band) return !OddHeld(n.box.x0, n.box.y0);
    const int32_t p = places_.LivePoint(node);
    return p >= 0 && !OddHeld(places_.X(p), places_.Y(p));
}

// Puts contour k's edges in the tree of held edges, or takes them out.
void ContourTessellator::HoleSearch::HoldEdges(int32_t k, bool held) {
    for (size_t i = spansFrom_[size_t(k)]; i < spansFrom_[size_t(k) + 1]; ++i) {
        if (held)
            heldEdges_.Restore(int32_t(i));
        else
            heldEdges_.Remove(int32_t(i));
    }
}

// Moves the contours left that the outline holds (counting the holes it holds already) to the
// head of its hole chain, testing them in chain order. Through the tree only the contours in the
// boxes are tested, still in chain order: a contour passed over lay outside every box when its
// turn came, or where the outline and its holes surely leave it out, and a later hole cannot
// change an earlier test. Of the contours at one place, once one is not taken the next is tested
// only after a hole whose box holds the place is taken: the holes taken in between, not holding
// the place, cross its ray an even number of times.
void ContourTessellator::HoleSearch::TakeHoles(ContourTessellator* outline) {
    if (!on_) {
        for (ContourTessellator** link = chain_; *link;) {
            ContourTessellator* d = *link;
            if (d->Contains(outline)) {
                *link = d->next_;
                d->next_ = outline->holes_;
                outline->holes_ = d;
            } else {
                link = &d->next_;
            }
        }
        return;
    }
    // Beyond this the differences of the crossings could overflow.
    Levels levels(*this, largest_ <= 1e150);
    levels_ = &levels;
    queue_.clear();
    searches_.clear();
    // Each outline tries the tests again, at least once.
    unsure_ = std::min(unsure_, 63 + 8 * sure_);
    held_.clear();
    heldSpans_.clear();
    heldLevels_.Clear();
    inLevels_ = 0;
    tested_ = outline->order_;
    Hold(outline->order_);
    HoldEdges(outline->order_, true);
    Enqueue(outline->order_);
    while (!queue_.empty()) {
        std::pop_heap(queue_.begin(), queue_.end(), std::greater<>());
        const Entry entry = queue_.back();
        queue_.pop_back();
        if (entry.place < 0) {
            Expand(entry);
            continue;
        }
        queued_[size_t(entry.place)] = 0;
        const int32_t k = entry.key;
        tested_ = k;
        ContourTessellator* d = contours_[size_t(k)];
        const bool holds = levels.Holds(k, firsts_[size_t(k)].first, firsts_[size_t(k)].second);
        if (holds) Take(k);
        places_.SetValue(entry.place, lastLeft_[size_t(entry.place)]);
        if (!holds) continue;
        d->next_ = outline->holes_;
        outline->holes_ = d;
        Hold(k);
        HoldEdges(k, true);
        levels.Add(d);
        Enqueue(k);
    }
    HoldEdges(outline->order_, false);
    for (const ContourTessellator* h = outline->holes_; h; h = h->next_)
        HoldEdges(h->order_, false);
    levels_ = nullptr;
}
