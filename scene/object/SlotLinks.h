// SlotLinks: the `next` links of every slot of a pool's slabs as slot numbers in one flat table,
// read slab by slab over threads. A list walked through the table takes a few bytes a step, mostly
// in order, instead of waiting at every step for a record somewhere in memory. Records may lie in
// any order over the slabs; the walk is always the list's own order.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/types/OSIBulk.h"
#include "platform/types/OSIParallel.h"
#include "scene/object/RecordPool.h"

template <class T> class SlotLinks {
public:
    static constexpr uint32_t kEnd = 0xFFFFFFFFu;     // a null link
    static constexpr uint32_t kOutside = 0xFFFFFFFEu; // a link to no slot of the slabs read

    // Reads the link of every slot, free ones too (their links are only looked up, never
    // followed). False when the pool hands out no slabs (not pooled), holds records of another
    // size, or memory runs out. The pool's records must not be relinked meanwhile.
    bool Read(RecordPool& pool) noexcept {
        if (!Prepare(pool)) return false;
        OSIParallelFor(int64_t(Slabs()), 4, [this](int64_t begin, int64_t end) {
            for (int64_t s = begin; s < end; ++s)
                ReadSlab(size_t(s));
        });
        return true;
    }
    // Read in parts, for callers that share the slabs out themselves: Prepare (false as Read
    // fails), then ReadSlab for every slab, on any threads, before the table is used.
    bool Prepare(RecordPool& pool) noexcept {
        if (pool.SlotBytes() != kSlot) return false;
        try {
            starts_ = pool.SlabStarts();
        } catch (const std::bad_alloc&) {
            return false;
        }
        perSlab_ = pool.SlotsPerSlab();
        const size_t slabs = starts_.size();
        if (slabs == 0 || slabs * perSlab_ >= kOutside) return false;
        slots_ = slabs * perSlab_;
        try {
            next_.reserve(Room());
            next_.resize(slots_);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    size_t Slabs() const { return starts_.size(); }
    void ReadSlab(size_t s) noexcept {
        uint32_t* next = next_.data();
        const uintptr_t start = starts_[s];
        const auto first = uint32_t(s * perSlab_);
        for (size_t k = 0; k < perSlab_; ++k) {
            const T* at = reinterpret_cast<const T*>(start + k * kSlot);
            const auto to =
                reinterpret_cast<uintptr_t>(__atomic_load_n(&at->next, __ATOMIC_RELAXED));
            const uintptr_t offset = to - start;
            next[first + k] = offset < perSlab_ * kSlot && offset % kSlot == 0
                                  ? first + uint32_t(offset / kSlot)
                                  : SlotOf(to);
        }
    }

    size_t Slots() const { return slots_; }
    // Room for a table of an item a slot, after Prepare: the same from one call to the next
    // while the pool grows up to twice the slots it had when the room was last set, so a table
    // made again over a grown pool takes the same size of bulk block, which comes back with its
    // pages in place. A pool far smaller than the room gets just its slots.
    size_t Room() const {
        static std::atomic<size_t> room{0}; // for the pools of T
        const size_t r = room.load(std::memory_order_relaxed);
        if (slots_ > r) {
            room.store(2 * slots_, std::memory_order_relaxed);
            return 2 * slots_;
        }
        return slots_ * 8 > r ? r : slots_;
    }
    uint32_t Next(uint32_t slot) const { return next_[slot]; }
    // The slot of the record at p: kEnd for null, kOutside for anything but a slot of the slabs.
    uint32_t SlotOf(uintptr_t p) const {
        if (!p) return kEnd;
        const auto it = std::upper_bound(starts_.begin(), starts_.end(), p);
        if (it == starts_.begin()) return kOutside;
        const uintptr_t offset = p - it[-1];
        if (offset >= perSlab_ * kSlot || offset % kSlot != 0) return kOutside;
        return uint32_t(size_t(it - starts_.begin() - 1) * perSlab_ + offset / kSlot);
    }
    T* Record(uint32_t slot) const {
        return reinterpret_cast<T*>(starts_[slot / perSlab_] + slot % perSlab_ * kSlot);
    }

    // visit(record) for the list from head in list order, through the table. Returns the first
    // record it could not reach that way (null once the list has ended): head itself when it is
    // no slot of the slabs read, the record after one whose link leads outside them, or the one
    // after as many steps as there are slots (a list that comes back on itself). The caller goes
    // on from there along the records' own links.
    template <class Visit> T* Walk(T* head, Visit&& visit) const {
        uint32_t slot = SlotOf(reinterpret_cast<uintptr_t>(head));
        if (slot >= kOutside) return head;
        // The slab of the slot in hand, so a step within it needs no division.
        size_t slab = slot / perSlab_;
        uint32_t first = uint32_t(slab * perSlab_);
        uintptr_t start = starts_[slab];
        for (size_t steps = 0; steps < slots_; ++steps) {
            if (slot - first >= perSlab_) {
                slab = slot / perSlab_;
                first = uint32_t(slab * perSlab_);
                start = starts_[slab];
            }
            T* at = reinterpret_cast<T*>(start + (slot - first) * kSlot);
            visit(at);
            const uint32_t next = next_[slot];
            if (next == kEnd) return nullptr;
            if (next == kOutside) return at->next;
            slot = next;
        }
        return Record(slot);
    }

private:
    static constexpr size_t kSlot = RecordPool::SlotSize(sizeof(T));
    std::vector<uintptr_t> starts_;
    size_t perSlab_ = 1;
    size_t slots_ = 0;
    std::vector<uint32_t, OSIBulkAllocator<uint32_t>> next_; // filled slab by slab
};
