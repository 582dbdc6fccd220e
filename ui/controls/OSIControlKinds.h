// The table of control kinds the control factory builds from template records, looked up by
// their four-character code.
#pragma once
#include <cstdint>

#include "platform/types/OSICreate.h"
#include "platform/types/OSIPoint.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"

class OSIControl;
class OSIWindow;

// Builds a control from (owner, rectangle, title, flags, p3, p1, p2) as the record holds
// them; may throw.
using OSIControlMaker = OSIControl* (*)(OSIWindow* owner, const OSIRect& rect,
                                        const OSIString& title, int32_t flags, int32_t p3,
                                        int32_t p1, int32_t p2);

// The maker of a kind, or null for a code no kind answers to.
OSIControlMaker OSIFindControlKind(OSIType code);
// Enters (or with null removes) the maker of a kind.
void OSISetControlKind(OSIType code, OSIControlMaker maker);

// The usual maker: a kind whose constructor takes the record's arguments in that order; null
// when the constructor throws.
template <class Kind>
OSIControl* OSIMakeControl(OSIWindow* owner, const OSIRect& rect, const OSIString& title,
                           int32_t flags, int32_t p3, int32_t p1, int32_t p2) {
    return OSICreate<Kind>(owner, rect, title, flags, p3, p1, p2);
}
