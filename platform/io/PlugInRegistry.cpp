// The registry of file-type handlers: one list in registration order, queried by kind.
#include <memory>

#include "platform/io/PlugInRecord.h"

namespace {
PlugInRecord* gFirst = nullptr;
PlugInRecord* gLast = nullptr;
} // namespace

void RegisterPlugIn(PlugInRecord* record) {
    if (!record) return;
    record->next = nullptr;
    (gLast ? gLast->next : gFirst) = record;
    gLast = record;
}

PlugInRecord* PlugInsOfKind(uint32_t mask) {
    PlugInRecord* first = nullptr;
    PlugInRecord** link = &first;
    for (PlugInRecord* r = gFirst; r; r = r->next) {
        r->queryNext = nullptr;
        if (mask != 0xFFFFFFFF && !(r->kind & mask)) continue;
        *link = r;
        link = &r->queryNext;
    }
    return first;
}

void UnloadPlugIns() {
    while (gFirst) {
        std::unique_ptr<PlugInRecord> r(gFirst);
        gFirst = r->next;
    }
    gLast = nullptr;
}
