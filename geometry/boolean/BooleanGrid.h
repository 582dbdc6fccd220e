// A hash grid over double positions for the Boolean engine's neighbour searches: cells twice the
// search distance wide, so that two points within that distance lie in the same or neighbouring
// cells whatever the rounding of the division. Positions too far out (or not finite) get no cell,
// and the caller falls back to comparing every pair.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct BooleanCell {
    int64_t x, y, z;
    bool operator==(const BooleanCell&) const = default;
};

struct BooleanCellHash {
    size_t operator()(const BooleanCell& c) const {
        return size_t(c.x * 73856093) ^ size_t(c.y * 19349663) ^ size_t(c.z * 83492791);
    }
};

// Entries (each a list position and a pointer) by cell, in the order they were added.
template <class T> class BooleanGrid {
public:
    // squaredDistance: the search distance, squared as the callers compare it.
    explicit BooleanGrid(double squaredDistance) : width_(2.0 * std::sqrt(squaredDistance)) {}

    bool CellOf(const double* p, BooleanCell* c) const {
        constexpr double kLimit = 1e15; // cell numbers stay far inside int64 below this
        const double x = std::floor(p[0] / width_), y = std::floor(p[1] / width_),
                     z = std::floor(p[2] / width_);
        if (!(std::fabs(x) < kLimit && std::fabs(y) < kLimit && std::fabs(z) < kLimit))
            return false;
        *c = {int64_t(x), int64_t(y), int64_t(z)};
        return true;
    }
    void Add(const BooleanCell& c, size_t order, T* item) { cells_[c].push_back({order, item}); }
    // visit(order, item) for the entries of the cell and its 26 neighbours, cell by cell.
    template <class Visit> void ForNeighbours(const BooleanCell& c, Visit&& visit) const {
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const auto cell = cells_.find({c.x + dx, c.y + dy, c.z + dz});
                    if (cell == cells_.end()) continue;
                    for (const Entry& e : cell->second)
                        visit(e.order, e.item);
                }
            }
        }
    }

private:
    struct Entry {
        size_t order;
        T* item;
    };
    double width_;
    std::unordered_map<BooleanCell, std::vector<Entry>, BooleanCellHash> cells_;
};
