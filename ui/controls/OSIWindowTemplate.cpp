// Window template reader and control factory. The resource is read whole and parsed from
// memory: every count and length is checked against the bytes that remain before it is used.
#include "ui/controls/OSIWindowTemplate.h"

#include <memory>
#include <vector>

#include "platform/io/OSIFile.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSIStringList.h"
#include "platform/windows/OSIWindow.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlKinds.h"

namespace {

// A big-endian cursor over the template's bytes; every read fails rather than run past the
// end.
class TemplateBytes {
public:
    // Expects a fresh cursor, as at_ is not reset. The length is checked before resize, so a
    // damaged size never turns into a huge allocation. An empty resource still loads, and the
    // first read then fails; a failed Close counts as a failed load.
    bool Load(uint16_t id) {
        OSIFile file;
        if (file.SetToResource("WIND"_4cc, id) != kOSINoErr || file.Open(0) != kOSINoErr)
            return false;
        int32_t length = 0;
        if (file.GetLength(&length) != kOSINoErr || length < 0 || length > kOSITemplateMaxBytes)
            return false;
        bytes_.resize(size_t(length));
        if (length > 0 && file.Read(bytes_.data(), length) != kOSINoErr) return false;
        return file.Close() == kOSINoErr;
    }
    // at_ never passes the end, because each read checks first, so this unsigned subtraction
    // cannot wrap.
    size_t Remaining() const { return bytes_.size() - at_; }
    bool Byte(uint8_t* v) {
        if (Remaining() < 1) return false;
        *v = bytes_[at_++];
        return true;
    }
    bool Long(int32_t* v) {
        if (Remaining() < 4) return false;
        // Assembled unsigned, so that shifting a high first byte stays well defined. Bytes 00 00
        // 01 2C give 300.
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u = (u << 8) | bytes_[at_++];
        *v = int32_t(u);
        return true;
    }
    bool Short(int16_t* v) {
        if (Remaining() < 2) return false;
        *v = int16_t(uint16_t(bytes_[at_] << 8 | bytes_[at_ + 1]));
        at_ += 2;
        return true;
    }
    // Points are stored vertical first, and rectangles as top, left, bottom, right. A read that
    // fails half way leaves the earlier fields already written.
    bool Point(OSIPoint* p) { return Short(&p->v) && Short(&p->h); }
    bool Rect(OSIRect* r) {
        return Short(&r->top) && Short(&r->left) && Short(&r->bottom) && Short(&r->right);
    }
    bool Skip(size_t n) {
        // Compares with what remains instead of adding n to at_, so a large n cannot overflow the
        // test.
        if (Remaining() < n) return false;
        at_ += n;
        return true;
    }
    // The entry of the current language; the string keeps its old text when there is none.
    bool MultiLangString(OSIString* s) {
        uint8_t languages = 0;
        if (!Byte(&languages)) return false;
        // The walk goes on after the match, so that the cursor ends behind the last entry, where
        // the next field starts.
        for (int k = 0; k < languages; ++k) {
            uint8_t length = 0;
            if (!Byte(&length) || Remaining() < length) return false;
            if (k == gOSILanguage) s->SetBytes(reinterpret_cast<const char*>(&bytes_[at_]), length);
            at_ += length;
        }
        return true;
    }

    // A control record's title: the entry of the current language, else language 0's, else
    // empty; never what an earlier record held.
    bool RecordTitle(OSIString* s) {
        s->Clear();
        uint8_t languages = 0;
        if (!Byte(&languages)) return false;
        for (int k = 0; k < languages; ++k) {
            uint8_t length = 0;
            if (!Byte(&length) || Remaining() < length) return false;
            // Entry 0 stands in only when the table is too short for the current language. With
            // language 3, a table of two entries gives entry 0, while a table of four gives entry
            // 3 even if that one is empty.
            if (k == gOSILanguage || (k == 0 && languages <= gOSILanguage))
                s->SetBytes(reinterpret_cast<const char*>(&bytes_[at_]), length);
            at_ += length;
        }
        return true;
    }

private:
    std::vector<uint8_t> bytes_;
    size_t at_ = 0;
};

// Name skipped, then title, position, size, minimum and maximum size and flags.
bool ReadHeader(TemplateBytes& in, OSIWindowTemplate& t) {
    uint8_t nameLength = 0;
    int32_t flags = 0;
    // The order of this chain is the byte order of the header, and it stops at the first failed
    // read. Fields read before that point have already been changed in t.
    if (!in.Byte(&nameLength) || !in.Skip(nameLength) || !in.MultiLangString(&t.title) ||
        !in.Point(&t.position) || !in.Point(&t.size) || !in.Point(&t.minSize) ||
        !in.Point(&t.maxSize) || !in.Long(&flags))
        return false;
    t.flags = uint32_t(flags);
    return true;
}

// The numbers and rectangle of one control record. In the bytes the kind comes before them, and
// the title sits between rect and p1; Build reads those two into variables of its own.
struct Record {
    int32_t id = 0, flags = 0, p1 = 0, p2 = 0, p3 = 0;
    OSIRect rect;
};

// Reads the header, then one record after another until the END mark, making each control through
// its registered kind. Every break out of the loop is a failure and ends at the bottom, where
// valid is cleared. Tab pages are built by calling this again with the page's template.
OSIControl* Build(OSIWindow* window, uint16_t id, OSIWindowTemplate& t, int depth) {
    TemplateBytes in;
    if (!in.Load(id) || !ReadHeader(in, t)) {
        t.valid = false;
        return nullptr;
    }
    // The chain owns what has been built so far; any failure deletes it through the head.
    std::unique_ptr<OSIControl> first;
    OSIControl* last = nullptr;
    int32_t previousId = -1;
    OSIString title;
    OSIWindowTemplate page;
    for (int count = 0;; ++count) {
        int32_t kind = 0;
        // Running out of bytes before the END mark is a failure, even if all the records so far
        // were good.
        if (!in.Long(&kind)) break;
        if (OSIType(kind) == "END "_4cc) return first.release();
        Record r;
        // Tested after the END mark, so exactly kOSITemplateMaxControls records followed by END
        // are still accepted.
        if (count >= kOSITemplateMaxControls || !in.Long(&r.id) || !in.Long(&r.flags) ||
            !in.Rect(&r.rect) || !in.RecordTitle(&title) || !in.Long(&r.p1) || !in.Long(&r.p2) ||
            !in.Long(&r.p3))
            break;
        const OSIControlMaker make = OSIFindControlKind(OSIType(kind));
        if (!make) break;
        std::unique_ptr<OSIControl> control;
        // A maker that throws leaves control null and is handled like one that returns null, so no
        // exception leaves with the chain half built.
        try {
            // The maker takes p3 ahead of p1 and p2, unlike the order in the record.
            control.reset(make(window, r.rect, title, r.flags, r.p3, r.p1, r.p2));
        } catch (...) {
        }
        if (!control) break;
        // For a tab page p3 is the id of the template holding the page's controls. The range test
        // also keeps the cast to uint16_t exact. The window's own template has depth 0, so pages
        // may nest four deep.
        if (OSIType(kind) == "TABB"_4cc) {
            // A page that names its own template (or a cycle of them) would never end.
            if (depth >= kOSITemplateMaxPageDepth || r.p3 < 0 || r.p3 > 9999) break;
            // Starts afresh for each page, since Build never sets valid back to true and a title
            // without an entry for the language would keep the previous page's text.
            page = OSIWindowTemplate();
            OSIControl* pageChain = Build(window, uint16_t(r.p3), page, depth + 1);
            // The flag decides and not the pointer, because a page without controls gives a null
            // chain and is still valid.
            if (!page.valid) break;
            control->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &page.title);
            control->AttachControls(pageChain);
        }
        control->SetId(r.id);
        // Neighbouring records with the same id form one group under the first of them. Ids 5, 5,
        // 7 give a chain of two, the first 5 holding the second; 5, 7, 5 give a chain of three.
        // Testing first keeps an opening record with id -1 from reaching the null last.
        if (r.id == previousId && first) {
            last->AddToGroup(control.release());
        } else if (!first) {
            first = std::move(control);
            last = first.get();
        } else {
            last->SetNext(control.release());
            last = last->GetNext();
        }
        previousId = r.id;
    }
    // Returning destroys first, and with it the controls built so far.
    t.valid = false;
    return nullptr;
}

} // namespace

OSIWindowTemplate::OSIWindowTemplate() {
    size.Set(100, 100);
    minSize.Set(100, 100);
    maxSize.Set(100, 100);
    position.Set(40, 40);
}

OSIErr OSIWindowTemplate::Load(uint16_t id, OSIWindowTemplate& t) {
    TemplateBytes in;
    // Success leaves valid as it was, so pass a fresh template instead of one that failed before.
    if (!in.Load(id) || !ReadHeader(in, t)) {
        t.valid = false;
        return 1;
    }
    return kOSINoErr;
}

OSIControl* OSIWindowTemplate::CreateControls(OSIWindow* window, uint16_t id,
                                              OSIWindowTemplate& t) {
    return Build(window, id, t, 0);
}

void OSIControlSetValueAndNotify(OSIControl* control, int32_t value, int32_t second) {
    if (!control) return;
    // Both values are set before the redraw, and the window is told last, so its handler already
    // finds the new state. A control without an owner keeps the values but is neither drawn nor
    // announced.
    control->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
    control->SetValue(OSIControl::kTagMinimum, OSIControl::kFormatInt, &second);
    OSIWindow* w = control->GetOwner();
    if (!w) return;
    w->BeginDraw();
    control->Draw();
    w->EndDraw();
    OSINotifyControlChanged(w, control);
}

int32_t OSIGetControlInt(const OSIWindow* window, int32_t id) {
    int32_t v = 0;
    if (OSIControl* c = window->GetControl(id))
        c->GetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
    return v;
}

void OSISetControlInt(OSIWindow* window, int32_t id, int32_t value) {
    if (OSIControl* c = window->GetControl(id))
        c->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &value);
}
