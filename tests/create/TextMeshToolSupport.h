// Test support of the text mesh tool: DejaVu Sans from the family list, and the camera view's
// default scene with the tool found, its dialog opened, filled in and confirmed, and the
// objects a confirmation added.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "geometry/outline/FontManDialog.h"
#include "geometry/outline/TextOutlineFont.h"
#include "tests/app/camview/CameraViewSupport.h"
#include "tests/create/CreateTestSupport.h"
#include "tools/create/CTNewMeshFont.h"
#include "tools/create/ComposerTools.h"
#include "ui/controls/OSIControl.h"

namespace texttest {

inline int32_t DejaVuSans() {
    TextOutlineFont::BuildFamilyList();
    for (int32_t i = 0; i < TextOutlineFont::CountFamilies(); ++i)
        if (TextOutlineFont::FamilyName(i) == OSIString("DejaVu Sans")) return i;
    return -1;
}

class TextToolFixture : public camtest::CameraViewTest {
public:
    void SetUp() override {
        RegisterComposerTools();
        CameraViewTest::SetUp();
        tool = dynamic_cast<CTNewMeshFont*>(Tool::FindTool("ctMF"_4cc));
        ASSERT_NE(tool, nullptr);
        family = DejaVuSans();
        ASSERT_GE(family, 0);
    }

    struct Settings {
        std::string text;
        int32_t grouping = 0;
        int32_t bevelKind = 2;
        float bevel = 2.0f;
        int32_t fillHoles = 0;
    };
    static void SetInt(OSIWindow* w, int32_t id, int32_t v) {
        w->GetControl(id)->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &v);
    }
    // A dialog opened for the point, filled in; not yet confirmed.
    FontManDialog* Open(const Settings& s, const OSIVector3& at) {
        auto* d = new FontManDialog(CTNewMeshFont::OnFontDialogDone, tool, at);
        SetInt(d, FontManDialog::kFamily, family);
        OSIString text(s.text.c_str());
        d->GetControl(FontManDialog::kText)
            ->SetValue(OSIControl::kTagTitle, OSIControl::kFormatString, &text);
        SetInt(d, FontManDialog::kGrouping, s.grouping);
        SetInt(d, FontManDialog::kBevelKind, s.bevelKind);
        SetInt(d, FontManDialog::kFillHoles, s.fillHoles);
        d->GetControl(FontManDialog::kBevelSize)
            ->SetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &s.bevel);
        return d;
    }
    static void Confirm(FontManDialog* d) {
        OSIEvent e;
        e.message = FontManDialog::kOK;
        e.control = d->GetControl(FontManDialog::kOK);
        e.window = d;
        d->ControlChanged(e);
    }
    // The root objects after the last one there was before, in order.
    std::vector<Object*> Build(const Settings& s, const OSIVector3& at) {
        return Build(Open(s, at));
    }
    // The same for a dialog already opened and filled in.
    std::vector<Object*> Build(FontManDialog* d) {
        std::set<Object*> before;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            before.insert(o);
        Confirm(d);
        Drain();
        std::vector<Object*> out;
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            if (!before.count(o)) out.push_back(o);
        return out;
    }
    static std::vector<Object*> Children(Object* o) { return createtest::Children(o); }
    static OSIVector3 Translation(Object* o) {
        const OSIMatrix m = o->GetLocalMatrix();
        return {m[3], m[7], m[11]};
    }
    static OSIVector3 LocalCentre(Object* o) { // the box centre of the vertices themselves
        OSIVector3 lo = o->vertices->position, hi = lo;
        for (MeshVertex* v = o->vertices; v; v = v->next) {
            lo = {std::min(lo.x, v->position.x), std::min(lo.y, v->position.y),
                  std::min(lo.z, v->position.z)};
            hi = {std::max(hi.x, v->position.x), std::max(hi.y, v->position.y),
                  std::max(hi.z, v->position.z)};
        }
        return {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    }
    // The world box centre of the character's glyph in the text laid out at `at` (z 0 at
    // the point: the extrusion is centred on it).
    OSIVector3 GlyphCentre(const std::string& text, size_t index, const OSIVector3& at) {
        TextOutlineFont* font = TextOutlineFont::FamilyAt(family);
        EXPECT_EQ(font->Open(0), 0);
        double width = 0;
        for (char c : text)
            width += font->GetCharAdvance(uint8_t(c), 0);
        double pen = -0.5 * width;
        for (size_t i = 0; i < index; ++i)
            pen += font->GetCharAdvance(uint8_t(text[i]), 0);
        std::unique_ptr<GlyphOutline> g(font->GetGlyphOutline(uint8_t(text[index]), 0));
        font->Close();
        double lx = 1e9, hx = -1e9, ly = 1e9, hy = -1e9;
        for (int32_t i = 0; i < g->PointCount(); ++i) {
            lx = std::min(lx, g->Point(i).x), hx = std::max(hx, g->Point(i).x);
            ly = std::min(ly, g->Point(i).y), hy = std::max(hy, g->Point(i).y);
        }
        return {float(at.x + pen + (lx + hx) / 2), float(at.y + (ly + hy) / 2), at.z};
    }
    static void ExpectNear(const OSIVector3& a, const OSIVector3& b, float tolerance) {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }

    CTNewMeshFont* tool = nullptr;
    int32_t family = -1;
};

} // namespace texttest
