// Control previews drawn on the headless back end, read back from the composed screen.
#include <memory>

#include "platform/types/OSIColor.h"
#include "tests/platform/support/InterfaceFixture.h"
#include "tests/resedit/ResEditTestSupport.h"

namespace {
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

// White content; the record's preview in black, clipped to its rectangle, as the layout editor
// draws it; or a string when there is no record.
class PreviewWindow : public OSIWindow {
public:
    PreviewWindow() : OSIWindow(0, 0) {}
    void Draw(OSIEvent&) override {
        OSIColor c;
        SetForeColor(c.InitRGB(255, 255, 255));
        OSIRect all;
        all.Set(0, 0, 300, 300);
        PaintRect(all);
        SetForeColor(c.InitRGB(0, 0, 0));
        if (record) {
            ClipRect(&record->rect);
            record->DrawPreview(*this);
            ClipRect(nullptr);
        } else {
            DrawString(textAt.h, textAt.v, text, 0);
        }
    }
    OSIResControl* record = nullptr;
    OSIString text;
    OSIPoint textAt;
};

class ResPreview : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        ResetEditor();
        w = new PreviewWindow;
        OSIPoint size;
        size.Set(300, 300);
        w->SetSize(size);
        OSIPoint at;
        at.Set(100, 100);
        w->MoveTo(at);
        w->Show(true);
    }
    void TearDown() override {
        ResetEditor();
        InterfaceTest::TearDown();
    }
    // Draws the record (kind, rectangle 0, 0 to width x height, values) and reads pixels.
    void Show(const char* code, int width, int height, int32_t p1, int32_t p2, int32_t p3) {
        const OSIType t = OSIType(uint8_t(code[0])) << 24 | OSIType(uint8_t(code[1])) << 16 |
                          OSIType(uint8_t(code[2])) << 8 | uint8_t(code[3]);
        record.reset(OSIResControl::Create(int32_t(t)));
        record->rect = OSIRect{0, 0, int16_t(height), int16_t(width)};
        record->p1 = p1;
        record->p2 = p2;
        record->p3 = p3;
        w->record = record.get();
        Redraw();
    }
    void Redraw() {
        w->DrawNow();
        Drain();
    }
    uint32_t At(int x, int y) const {
        OSIPoint p;
        p.Set(x, y);
        w->LocalToGlobal(p);
        return ScreenAt(p.h, p.v);
    }
    // Pixels of the area (left, top) to (right, bottom), row by row.
    std::vector<uint32_t> Area(int left, int top, int right, int bottom) const {
        std::vector<uint32_t> out;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                out.push_back(At(x, y));
        return out;
    }

    PreviewWindow* w = nullptr;
    std::unique_ptr<OSIResControl> record;
};
} // namespace

TEST_F(ResPreview, SliderFillsItsShareOfTheTrack) {
    Show("SLID", 155, 20, 0, 1000, 500);
    // Track 0..100 (outline), rows 6..14; the bar 0..50.
    EXPECT_EQ(At(25, 10), kBlack);
    EXPECT_EQ(At(49, 10), kBlack);
    EXPECT_EQ(At(50, 10), kWhite);
    EXPECT_EQ(At(75, 10), kWhite);
    EXPECT_EQ(At(99, 10), kBlack); // the track's outline
    EXPECT_EQ(At(100, 10), kWhite);
    EXPECT_EQ(At(107, 2), kBlack); // the numeric box from right - 48
    // Maxima of 32,000,000 draw without overflow: the whole track is filled.
    Show("SLID", 155, 20, 0, 32000000, 32000000);
    EXPECT_EQ(At(75, 10), kBlack);
    EXPECT_EQ(At(100, 10), kWhite);
    Show("SLID", 155, 20, -32000000, 32000000, 0);
    EXPECT_EQ(At(49, 10), kBlack);
    EXPECT_EQ(At(51, 10), kWhite);
}

TEST_F(ResPreview, ScrollBarThumbEndsAtTheTrackEnd) {
    Show("HSCR", 128, 9, 10, 40, 1000);
    // Track 6..122 (116 long), rows 2..6; thumb 29 long: 93..122.
    EXPECT_EQ(At(60, 4), kWhite);
    EXPECT_EQ(At(92, 4), kWhite);
    EXPECT_EQ(At(93, 4), kBlack);
    EXPECT_EQ(At(121, 4), kBlack);
    EXPECT_EQ(At(122, 4), kWhite);
    // No visible extent below the total: the whole track is painted.
    Show("HSCR", 128, 9, 40, 40, 0);
    EXPECT_EQ(At(60, 4), kBlack);
    EXPECT_EQ(At(5, 4), kWhite);
}

TEST_F(ResPreview, TabShowsItsSizeAndAWhiteNumber) {
    Show("TABB", 192, 192, 2, 0, 12);
    // The tab: left + 70 to left + 102, top + 2 to top + 10, with 12 in white on it.
    EXPECT_EQ(At(69, 3), kWhite);
    EXPECT_EQ(At(70, 3), kBlack);
    EXPECT_EQ(At(101, 3), kBlack);
    EXPECT_EQ(At(102, 3), kWhite);
    int white = 0;
    for (uint32_t p : Area(70, 2, 102, 10))
        white += p == kWhite;
    EXPECT_GT(white, 0);
    // The size text is what drawing "182 x 166" at (5, 15) gives.
    const std::vector<uint32_t> preview = Area(3, 11, 69, 40);
    record.reset();
    w->record = nullptr;
    w->text = "182 x 166";
    w->textAt.Set(5, 15);
    Redraw();
    EXPECT_EQ(Area(3, 11, 69, 40), preview);
    int inked = 0;
    for (uint32_t p : preview)
        inked += p != kWhite;
    EXPECT_GT(inked, 100); // the text and the frame's left edge
}

TEST_F(ResPreview, ColourFromThousandths) {
    Show("COLR", 51, 37, 0, 0, 1000);
    EXPECT_EQ(At(25, 18), 0xFF0000u);
    Show("COLR", 51, 37, 0, 0, 2000);
    EXPECT_EQ(At(25, 18), 0xFE0000u); // the low 8 bits of 510
    Show("COLR", 51, 37, 1000, 500, 0);
    EXPECT_EQ(At(25, 18), 0x00FF7Fu);
}

TEST_F(ResPreview, PictureNamingNoPictureDrawsNothing) {
    Show("PICT", 64, 64, 0, 0, 4711);
    for (uint32_t p : Area(0, 0, 64, 64))
        ASSERT_EQ(p, kWhite);
}
