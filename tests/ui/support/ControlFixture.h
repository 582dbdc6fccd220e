// Test support of the controls: a probe control kind that records how it is built and
// driven, and templates written from source text into a resource sandbox.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "buildtools/rescomp/ResWind.h"
#include "platform/events/OSIEvent.h"
#include "platform/types/OSIColor.h"
#include "platform/windows/OSIWindow.h"
#include "tests/fixtures/TempDir.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlKinds.h"

// Every probe alive, so tests see that a failed build leaves none behind.
inline int& ProbesAlive() {
    static int n = 0;
    return n;
}

class ProbeControl : public OSIControl {
public:
    ProbeControl(OSIWindow* owner, const OSIRect& rect, const OSIString& title, int32_t flags,
                 int32_t p3, int32_t p1, int32_t p2)
        : OSIControl(owner, rect, title, flags), p1(p1), p2(p2), p3(p3) {
        kind_ = "PROB"_4cc;
        ++ProbesAlive();
    }
    ~ProbeControl() override {
        for (OSIControl* c : group)
            delete c;
        delete pages;
        --ProbesAlive();
    }
    void AttachControls(OSIControl* chain) override {
        delete pages;
        pages = chain;
        attached = true;
    }
    void AddToGroup(OSIControl* control) override { group.push_back(control); }
    void Draw() override {
        ++draws;
        OSIColor c;
        c.Set(0, 0, 255);
        owner_->SetForeColor(c);
        owner_->PaintRect(rect_);
    }
    // Keeps tracking until the release, which counts as a change.
    void Track(OSIEvent* e, bool* keep, bool* changed) override {
        codes.push_back(e->what);
        *keep = e->what != kOSIMouseUp;
        *changed = e->what == kOSIMouseUp;
    }
    void Key(OSIEvent*, bool* changed) override { *changed = keyChanges; }
    void Activate(bool on) override { activations.push_back(on); }
    void SetValue(int16_t tag, int16_t, const void* in) override {
        if (tag == kTagTitle) title_ = *static_cast<const OSIString*>(in);
        if (tag == kTagValue) value = *static_cast<const int32_t*>(in);
        if (tag == kTagMinimum) second = *static_cast<const int32_t*>(in);
    }
    void SetKind(OSIType kind) { kind_ = kind; }

    int32_t p1, p2, p3;
    int32_t value = 0, second = 0;
    std::vector<OSIControl*> group;
    OSIControl* pages = nullptr;
    bool attached = false;
    bool keyChanges = false;
    int draws = 0;
    std::vector<int16_t> codes;
    std::vector<bool> activations;
};

inline ProbeControl* Probe(OSIControl* c) {
    return dynamic_cast<ProbeControl*>(c);
}

// The probe answers to the codes the tests use; a "FAIL" kind throws in its constructor.
inline void RegisterProbeKinds() {
    for (OSIType code : {"PROB"_4cc, "PRBD"_4cc, "PRBR"_4cc, "PRBG"_4cc, "PRBT"_4cc})
        OSISetControlKind(code, OSIMakeControl<ProbeControl>);
    OSISetControlKind("FAIL"_4cc,
                      [](OSIWindow*, const OSIRect&, const OSIString&, int32_t, int32_t, int32_t,
                         int32_t) -> OSIControl* { throw 1; });
}

inline void UnregisterProbeKinds() {
    for (OSIType code : {"PROB"_4cc, "PRBD"_4cc, "PRBR"_4cc, "PRBG"_4cc, "PRBT"_4cc, "FAIL"_4cc})
        OSISetControlKind(code, nullptr);
}

// Compiles template source text into WIND number n of the sandbox.
inline void PutTemplate(const ResourceSandbox& box, int n, const std::string& source) {
    box.PutProgramResource("WIND", n, rescomp::CompileWind(source));
}
