// The list of open properties windows.
#include "app/infowin/InfoWindowList.h"

InfoWindowList::InfoWindowList() : next_(sFirst) {
    sFirst = this;
}

InfoWindowList::~InfoWindowList() {
    // Walks the links themselves, so the head is unlinked like any other window.
    for (InfoWindowList** p = &sFirst; *p; p = &(*p)->next_) {
        if (*p == this) {
            *p = next_;
            break;
        }
    }
}

void InfoWindowList::LetGoAll() {
    // next_ is read after LetGo, which therefore must not delete the window directly.
    for (InfoWindowList* w = sFirst; w; w = w->next_)
        w->LetGo();
}
