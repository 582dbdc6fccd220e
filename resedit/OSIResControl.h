// Editable control records of a window template: the values the run-time template reader turns
// into a live control, with one text per editor language, a preview and property labels.
#pragma once
#include <cstdint>

#include "platform/io/OSIFile.h"
#include "platform/types/OSIPoint.h"
#include "resedit/OSIResStringList.h"

class OSIWindow;

class OSIResControl {
public:
    static constexpr int32_t kKindCount = 20;
    // A kind index 0..19 or a kind code; anything else gives a base record "????".
    // Null when memory runs out.
    static OSIResControl* Create(int32_t kindOrCode);
    static OSIResControl* Append(OSIResControl* head, OSIResControl* record);
    // Kind codes in index order.
    static OSIType KindCode(int32_t index);

    OSIResControl() = default;
    // Its property dialogs close with it.
    virtual ~OSIResControl();
    OSIResControl(const OSIResControl&) = delete;
    OSIResControl& operator=(const OSIResControl&) = delete;

    // Reads id to p3 (the caller read the code).
    [[nodiscard]] OSIErr Read(OSIFile& file);
    [[nodiscard]] OSIErr Write(OSIFile& file) const;
    void SyncLanguages() { text.SyncLanguages(); }
    void AddLanguage() { text.AddLanguage(); }
    void RemoveLanguage(int32_t n) { text.RemoveLanguage(n); }

    virtual void DrawPreview(OSIWindow&) {}
    // Labels of the text, p3, p1 and p2, in this order; empty ones are left untouched.
    virtual void GetPropertyLabels(OSIString&, OSIString&, OSIString&, OSIString&) {}

    OSIType type = "????"_4cc;
    int32_t id = 0;
    int32_t flags = 0;
    OSIRect rect{0, 0, 32, 32};
    OSIResStringList text;
    int32_t p1 = 0;
    int32_t p2 = 0;
    int32_t p3 = 0;
    OSIResControl* next = nullptr;
    OSIRect dragOrigin;
    uint8_t selected = 0;

protected:
    // The text of the current language, or null.
    const OSIString* CurrentText() const;
};

// One class per kind; Code is the kind's four-character code.
template <OSIType Code> class OSIResControlKind final : public OSIResControl {
public:
    OSIResControlKind();
    void DrawPreview(OSIWindow& window) override;
    void GetPropertyLabels(OSIString& text, OSIString& v3, OSIString& v1, OSIString& v2) override;
};

using OSIResControlBUTT = OSIResControlKind<"BUTT"_4cc>;
using OSIResControlDBUT = OSIResControlKind<"DBUT"_4cc>;
using OSIResControlCOLR = OSIResControlKind<"COLR"_4cc>;
using OSIResControlGRUP = OSIResControlKind<"GRUP"_4cc>;
using OSIResControlCHKB = OSIResControlKind<"CHKB"_4cc>;
using OSIResControlPICT = OSIResControlKind<"PICT"_4cc>;
using OSIResControlUSER = OSIResControlKind<"USER"_4cc>;
using OSIResControlRADB = OSIResControlKind<"RADB"_4cc>;
using OSIResControlTABB = OSIResControlKind<"TABB"_4cc>;
using OSIResControlTEXT = OSIResControlKind<"TEXT"_4cc>;
using OSIResControlEDIT = OSIResControlKind<"EDIT"_4cc>;
using OSIResControlNEDI = OSIResControlKind<"NEDI"_4cc>;
using OSIResControlSLID = OSIResControlKind<"SLID"_4cc>;
using OSIResControlSLDR = OSIResControlKind<"SLDR"_4cc>;
using OSIResControlLIST = OSIResControlKind<"LIST"_4cc>;
using OSIResControlHSCR = OSIResControlKind<"HSCR"_4cc>;
using OSIResControlVSCR = OSIResControlKind<"VSCR"_4cc>;
using OSIResControlMENU = OSIResControlKind<"MENU"_4cc>;
using OSIResControlPRAD = OSIResControlKind<"PRAD"_4cc>;
using OSIResControlARPU = OSIResControlKind<"ARPU"_4cc>;
