// Slabs and free bits of the mesh records.
#include "scene/object/RecordPool.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "platform/types/OSIBulk.h"

#include "scene/object/MeshRecords.h"

namespace {
// The inverse of an odd number modulo 2^64 (Newton's steps, each doubling the bits that hold).
constexpr uint64_t OddInverse(uint64_t odd) {
    uint64_t x = odd; // right in the low three bits
    for (int i = 0; i < 5; ++i)
        x *= 2 - odd * x;
    return x;
}
} // namespace

RecordPool::RecordPool(size_t size, size_t perSlab, bool pooled)
    : size_(SlotSize(size)), sizeShift_(__builtin_ctzll(size_)),
      sizeInverse_(OddInverse(uint64_t(size_) >> sizeShift_)),
      perSlab_(std::max<size_t>(perSlab, 1)), words_((perSlab_ + 63) / 64), pooled_(pooled) {}

RecordPool::Chunk::~Chunk() {
    if (at) OSIBulkAllocator<std::byte>().deallocate(at, bytes);
}

bool RecordPool::Grow() noexcept {
    // Slabs are cut from large blocks the system can back by huge pages: walks that jump from
    // record to record then miss the address cache far less. Slabs start on a cache line, so
    // the records' fields fall in lines the same way in every slab (records laid out for it keep
    // what one walk reads in one line).
    constexpr size_t kLine = 64;
    constexpr size_t kChunkBytes = size_t(8) << 20;
    const size_t slab = (size_ * perSlab_ + kLine - 1) & ~(kLine - 1);
    // Room for `more` entries, grown by doubling so that adding slabs one by one stays linear.
    auto room = [](auto& v, size_t more) {
        if (v.capacity() - v.size() < more) v.reserve(std::max(2 * v.capacity(), v.size() + more));
    };
    try {
        room(slabStarts_, 1);
        room(freeBits_, words_);
        room(freeCount_, 1);
        room(hasFree_, 1);
        if (chunks_.empty() || chunks_.back().bytes - chunks_.back().used < slab) {
            room(chunks_, 1);
            const size_t bytes = std::max(slab, kChunkBytes);
            chunks_.emplace_back(OSIBulkAllocator<std::byte>().allocate(bytes), bytes);
            // Blocks start on huge pages: each one's first slab a few lines further in than
            // the last one's, so that the n-th records of two pools walked side by side do not
            // fall on the same cache sets.
            static std::atomic<size_t> blocks{0};
            const size_t shift = blocks.fetch_add(1, std::memory_order_relaxed) * 5 % 32 * kLine;
            if (bytes - slab >= shift) chunks_.back().used = shift;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    Chunk& chunk = chunks_.back();
    const auto start = reinterpret_cast<uintptr_t>(chunk.at + chunk.used);
    chunk.used += slab;
    const auto at = std::upper_bound(slabStarts_.begin(), slabStarts_.end(), start);
    const auto j = size_t(at - slabStarts_.begin());
    // Room was reserved above: none of these allocates.
    slabStarts_.insert(at, start);
    freeBits_.insert(freeBits_.begin() + ptrdiff_t(j * words_), words_, ~uint64_t(0));
    if (perSlab_ % 64 != 0) freeBits_[(j + 1) * words_ - 1] = (uint64_t(1) << (perSlab_ % 64)) - 1;
    freeCount_.insert(freeCount_.begin() + ptrdiff_t(j), uint32_t(perSlab_));
    // The slabs from j up move one place up in the bits of slabs with free slots.
    if (hasFree_.size() * 64 < slabStarts_.size()) hasFree_.push_back(0);
    for (size_t w = hasFree_.size() - 1; w > j / 64; --w)
        hasFree_[w] = hasFree_[w] << 1 | hasFree_[w - 1] >> 63;
    const uint64_t below = (uint64_t(1) << (j % 64)) - 1;
    uint64_t& word = hasFree_[j / 64];
    word = (word & below) | (word & ~below) << 1 | (uint64_t(1) << (j % 64));
    free_ += perSlab_;
    firstFree_ = std::min(firstFree_, j);
    return true;
}

void* RecordPool::Allocate() noexcept {
    void* p = nullptr;
    return AllocateMany(&p, 1) ? p : nullptr;
}

void RecordPool::Free(void* p) noexcept {
    if (p) FreeMany(&p, 1);
}

bool RecordPool::AllocateMany(void** out, size_t n) noexcept {
    if (n == 0) return true; // the search below needs a slab with a free slot
    if (!pooled_) {
        for (size_t i = 0; i < n; ++i) {
            out[i] = ::operator new(size_, std::nothrow);
            if (!out[i]) {
                for (size_t k = 0; k < i; ++k)
                    ::operator delete(out[k]);
                return false;
            }
        }
        return true;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    while (free_ < n) {
        if (!Grow()) return false;
    }
    free_ -= n;
    size_t i = 0;
    size_t s = NextFreeSlab(firstFree_);
    for (;;) {
        const uintptr_t start = slabStarts_[s];
        uint64_t* bits = freeBits_.data() + s * words_;
        const size_t before = i;
        for (size_t w = 0; w < words_ && i < n; ++w) {
            uint64_t b = bits[w];
            for (; b != 0 && i < n; b &= b - 1) {
                const auto k = size_t(__builtin_ctzll(b));
                out[i++] = reinterpret_cast<void*>(start + (w * 64 + k) * size_);
            }
            bits[w] = b;
        }
        freeCount_[s] -= uint32_t(i - before);
        if (freeCount_[s] == 0) hasFree_[s / 64] &= ~(uint64_t(1) << (s % 64));
        if (i == n) break;
        s = NextFreeSlab(s + 1);
    }
    firstFree_ = freeCount_[s] != 0 ? s : s + 1;
    return true;
}

size_t RecordPool::NextFreeSlab(size_t from) const noexcept {
    size_t w = from / 64;
    if (w >= hasFree_.size()) return slabStarts_.size();
    uint64_t b = hasFree_[w] & (~uint64_t(0) << (from % 64));
    while (b == 0) {
        if (++w == hasFree_.size()) return slabStarts_.size();
        b = hasFree_[w];
    }
    return w * 64 + size_t(__builtin_ctzll(b));
}

size_t RecordPool::SlotsToSlabEnd(const void* at) noexcept {
    if (!pooled_) return 0;
    const auto p = reinterpret_cast<uintptr_t>(at);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::upper_bound(slabStarts_.begin(), slabStarts_.end(), p);
    if (it == slabStarts_.begin()) return 0;
    const uintptr_t offset = p - *--it;
    if (offset >= size_ * perSlab_ || offset % size_ != 0) return 0;
    return perSlab_ - offset / size_;
}

std::vector<uintptr_t> RecordPool::SlabStarts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return slabStarts_;
}

void RecordPool::FreeMany(void* const* records, size_t n) noexcept {
    if (!pooled_) {
        for (size_t i = 0; i < n; ++i)
            ::operator delete(records[i]);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    FreeLocked(records, n);
}

size_t RecordPool::SlabOf(uintptr_t p) const noexcept {
    const auto it = std::upper_bound(slabStarts_.begin(), slabStarts_.end(), p);
    if (it == slabStarts_.begin() || p - it[-1] >= perSlab_ * size_) return slabStarts_.size();
    return size_t(it - slabStarts_.begin() - 1);
}

void RecordPool::FreeLocked(void* const* records, size_t n) noexcept {
    // Records of a list mostly lie in the slab of the one before: a slab's counts are brought up
    // to date once for each run of its records.
    size_t slab = slabStarts_.size();
    uintptr_t start = 0, bytes = 0;
    uint32_t freed = 0;
    // Held in locals: the stores into the bits could otherwise be the members' own.
    const int shift = sizeShift_;
    const uint64_t inverse = sizeInverse_;
    const size_t perSlab = perSlab_, words = words_;
    uint64_t* bits = nullptr; // the slab's free bits
    auto count = [&] {
        if (!freed) return;
        freeCount_[slab] += freed;
        hasFree_[slab / 64] |= uint64_t(1) << (slab % 64);
        free_ += freed;
        firstFree_ = std::min(firstFree_, slab);
        freed = 0;
    };
    for (size_t i = 0; i < n; ++i) {
        const auto p = reinterpret_cast<uintptr_t>(records[i]);
        if (p - start >= bytes) {
            count();
            slab = SlabOf(p);
            if (slab == slabStarts_.size()) {
                start = bytes = 0;
                continue; // none of this pool's
            }
            start = slabStarts_[slab];
            bytes = perSlab * size_;
            bits = freeBits_.data() + slab * words;
        }
        const uintptr_t offset = p - start;
        // The product is the slot for an offset less than 2^sizeShift_ into it; for any other
        // it comes out past the slab's end, and the division serves.
        size_t k = size_t((offset >> shift) * inverse);
        if (k >= perSlab) k = offset / size_;
        uint64_t& word = bits[k / 64];
        const uint64_t bit = uint64_t(1) << (k % 64);
        if (word & bit) continue; // already free
        word |= bit;
        ++freed;
    }
    count();
}

RecordPool& MeshVertexPool() {
    static auto* pool = new RecordPool(sizeof(MeshVertex), 4096);
    return *pool;
}

RecordPool& MeshFacePool() {
    static auto* pool = new RecordPool(sizeof(MeshFace), 4096);
    return *pool;
}

RecordPool& ProxyFacePool() {
    static auto* pool = new RecordPool(sizeof(ProxyFace), 4096);
    return *pool;
}

RecordPool& MeshKeyVertexPool() {
    static auto* pool = new RecordPool(sizeof(MeshKeyVertex), 4096);
    return *pool;
}
