// Sorted runs: items put in one at a time beside a sorted base, kept in runs each sorted, the
// oldest first. A new item is a run of its own and a run is merged into the one before (the base
// first) once that is at most twice its size, so there are about the logarithm of their number
// runs and an item put in moves about as many times, where an insert into the base would move
// every item after it.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

template <typename T, typename Less> class SortedRuns {
public:
    // Throws std::bad_alloc, with the items as they were or merged further.
    void Put(const T& item, std::vector<T>* base) {
        from_.push_back(uint32_t(items_.size()));
        try {
            items_.push_back(item);
        } catch (...) {
            from_.pop_back();
            throw;
        }
        for (;;) {
            const size_t last = from_.size() - 1, size = items_.size() - from_[last];
            const size_t before = last > 0 ? from_[last] - from_[last - 1] : base->size();
            if (before > 2 * size) return;
            if (last == 0) {
                MergeInto(base);
                return;
            }
            std::inplace_merge(items_.begin() + from_[last - 1], items_.begin() + from_[last],
                               items_.end(), Less());
            from_.pop_back();
        }
    }
    // Merges every run into base, those of equal order in the order they were put in (the
    // base's first); throws std::bad_alloc, with the items as they were.
    void MergeInto(std::vector<T>* base) {
        if (items_.empty()) return;
        std::vector<T> merged;
        merged.reserve(base->size() + items_.size());
        for (size_t k = from_.size(); k-- > 1;)
            std::inplace_merge(items_.begin() + from_[k - 1], items_.begin() + from_[k],
                               items_.end(), Less());
        from_.assign(1, 0);
        std::merge(base->begin(), base->end(), items_.begin(), items_.end(),
                   std::back_inserter(merged), Less());
        base->swap(merged);
        Clear();
    }
    // Calls visit(begin, end) for each run, not the base.
    template <typename Visit> void ForEachRun(Visit&& visit) const {
        for (size_t k = 0; k < from_.size(); ++k) {
            const size_t end = k + 1 < from_.size() ? from_[k + 1] : items_.size();
            visit(items_.data() + from_[k], items_.data() + end);
        }
    }
    // Every item of the runs, in no order.
    std::vector<T>& Items() { return items_; }
    bool Empty() const { return items_.empty(); }
    void Clear() {
        items_.clear();
        from_.clear();
    }

private:
    std::vector<T> items_;
    std::vector<uint32_t> from_; // where each run starts
};
