/*
 * Keeps the live dependents in one singly linked list that the constructor joins at the head and
 * the destructor leaves; closing and counting walk it and compare keys by address.
 */
#include "resedit/OSIResDependents.h"

namespace {
OSIResDependent* gFirst = nullptr;
}

OSIResDependent::OSIResDependent(std::initializer_list<const void*> keys) {
    int i = 0;
    for (const void* k : keys)
        if (i < kMaxKeys) keys_[i++] = k;
    next_ = gFirst;
    gFirst = this;
}

OSIResDependent::~OSIResDependent() {
    for (OSIResDependent** p = &gFirst; *p; p = &(*p)->next_)
        if (*p == this) {
            *p = next_;
            break;
        }
}

void OSIResDependent::DropKeys() {
    for (const void*& k : keys_)
        k = nullptr;
}

void OSIResDependent::CloseDependents(const void* key) {
    // Unused key slots are null, so a null key would match each dependent with a free slot.
    if (!key) return;
    // A dependent drops its keys as it closes, so each is told once; none is deleted here.
    for (OSIResDependent* d = gFirst; d; d = d->next_)
        for (const void* k : d->keys_)
            if (k == key) {
                d->LoseDependency();
                break;
            }
}

int OSIResDependent::CountDependents(const void* key) {
    int n = 0;
    for (const OSIResDependent* d = gFirst; d; d = d->next_)
        for (const void* k : d->keys_)
            if (key && k == key) {
                ++n;
                // A dependent that names the key in both slots counts once.
                break;
            }
    return n;
}
