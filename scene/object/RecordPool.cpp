// Slabs and free lists of the mesh records.
#include "scene/object/RecordPool.h"

#include <algorithm>
#include <new>

#include "scene/object/MeshRecords.h"

namespace {
constexpr size_t kAlign = alignof(std::max_align_t);
} // namespace

RecordPool::RecordPool(size_t size, size_t perSlab, bool pooled)
    : size_((std::max(size, sizeof(FreeRecord)) + kAlign - 1) / kAlign * kAlign),
      perSlab_(std::max<size_t>(perSlab, 1)), pooled_(pooled) {}

bool RecordPool::Grow() noexcept {
    try {
        slabs_.push_back(std::make_unique<std::byte[]>(size_ * perSlab_));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::byte* slab = slabs_.back().get();
    // Linked so that allocation walks the slab upwards: lists made from it lie in address order.
    for (size_t i = perSlab_; i-- > 0;) {
        auto* r = reinterpret_cast<FreeRecord*>(slab + i * size_);
        r->next = free_;
        free_ = r;
    }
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
    size_t i = 0;
    for (; i < n; ++i) {
        if (!free_ && !Grow()) break;
        out[i] = free_;
        free_ = free_->next;
    }
    if (i == n) return true;
    while (i-- > 0) {
        auto* r = static_cast<FreeRecord*>(out[i]);
        r->next = free_;
        free_ = r;
    }
    return false;
}

void RecordPool::FreeMany(void* const* records, size_t n) noexcept {
    if (!pooled_) {
        for (size_t i = 0; i < n; ++i)
            ::operator delete(records[i]);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = n; i-- > 0;) {
        auto* r = static_cast<FreeRecord*>(records[i]);
        r->next = free_;
        free_ = r;
    }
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
