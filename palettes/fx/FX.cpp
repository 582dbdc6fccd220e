/*
 * Keeps the global FX list and the current FX in step as FX objects are made and destroyed.
 */
#include "palettes/fx/FX.h"

FX::FX() {
    next = listHead;
    listHead = this;
    current = this;
}

FX::~FX() {
    // Walks the links rather than the nodes, so removing the head needs no special case.
    for (FX** link = &listHead; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
    // Must follow the unlinking: listHead is then another FX, or null when this was the last.
    if (current == this) current = listHead;
}

int32_t FX::Count() {
    int32_t n = 0;
    for (FX* fx = listHead; fx; fx = fx->next)
        ++n;
    return n;
}
