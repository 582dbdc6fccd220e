// Frames drawn by the program: the title bar laid out from the strip's cells around the
// centred title, the close box's three looks, the border-only and white kinds.
#include <gtest/gtest.h>

#include <string>

#include "platform/windows/OSIWindowFrame.h"
#include "tests/platform/support/InterfaceFixture.h"

namespace {

class WindowFrameTest : public InterfaceTest {
protected:
    // A window whose frame is width wide, content at (100, 200).
    RecordingWindow* Framed(int kind, uint32_t flags, int width, const char* title) {
        RecordingWindow* w = MakeWindow(100, 200, width - 2, 80, uint32_t(kind) | flags, 0x202020);
        w->SetTitle(title);
        Drain();
        return w;
    }

    // The title-bar pixel at inner (x, y) as the screen shows it.
    uint32_t Inner(OSIWindow* w, int x, int y) {
        const OSIRect f = w->GetFrameRect();
        return ScreenAt(f.left + 1 + x, f.top + 1 + y);
    }

    // The strip's pixel: column col of cell, row y.
    static uint32_t Strip(int kind, int cell, int col, int y) {
        const OSIImage* strip = OSIGetTitleStrip(kind);
        const int cw = kind == 0 ? 32 : 22;
        return strip->Row(y)[cell * cw + col] & 0xFFFFFF;
    }

    // A title of exactly the given width in the title style, made of two repeated letters.
    std::string TitleOfWidth(OSIWindow* w, int width) {
        const std::string letters = "abcdeghknopqsuvxyzABCDEHKNOPRSUVXZ";
        for (char a : letters)
            for (char b : letters)
                for (int n = 1; n < 40; ++n)
                    for (int m = 0; m < 40; ++m) {
                        const std::string s = std::string(size_t(n), a) + std::string(size_t(m), b);
                        if (w->StringWidth(OSIString(s.c_str()), 3) == width) return s;
                    }
        return {};
    }
};

TEST_F(WindowFrameTest, TitlePositionIsEvenAndNeverNegative) {
    EXPECT_EQ(OSIWindowFrame::TitlePos(298, 100, 32), 60); // 61 made even
    EXPECT_EQ(OSIWindowFrame::TitlePos(298, 300, 32), 0);
    EXPECT_EQ(OSIWindowFrame::TitlePos(200, 0, 22), 72);
}

TEST_F(WindowFrameTest, WorkedTitleBarLayout) {
    RecordingWindow* w = Framed(0, OSIWindow::kCloseBox, 300, "");
    const std::string title = TitleOfWidth(w, 100);
    ASSERT_FALSE(title.empty());
    w->SetTitle(title.c_str());
    Drain();
    ASSERT_EQ(w->GetFrameRect().right - w->GetFrameRect().left, 300);

    struct Span {
        int from, to, cell;
    } spans[] = {{0, 32, 0}, {32, 92, 3}, {92, 206, 4}, {206, 266, 3}, {266, 298, 5}};
    int firstInk = 1000, lastInk = -1;
    for (const Span& s : spans) {
        for (int x = s.from; x < s.to; ++x) {
            for (int y = 0; y < 20; ++y) {
                const uint32_t want = Strip(0, s.cell, (x - s.from) % 32, y);
                if (Inner(w, x, y) == want) continue;
                // Only the title may differ from the cells, and only inside its clip.
                ASSERT_TRUE(x >= 96 && x < 202) << "x " << x << " y " << y;
                firstInk = std::min(firstInk, x);
                lastInk = std::max(lastInk, x);
            }
        }
    }
    EXPECT_GE(firstInk, 99); // the title starts at inner 99
    EXPECT_LE(firstInk, 101);
    EXPECT_GE(lastInk, 190);
    // The black border around it all.
    const OSIRect f = w->GetFrameRect();
    EXPECT_EQ(ScreenAt(f.left, f.top), 0u);
    EXPECT_EQ(ScreenAt(f.right - 1, f.bottom - 1), 0u);
    EXPECT_EQ(ScreenAt(f.left + 150, f.top + 21), 0x202020u); // content below the bar
}

TEST_F(WindowFrameTest, TitleWiderThanTheBarIsCutAtTheClip) {
    RecordingWindow* w = Framed(1, OSIWindow::kCloseBox, 120, "A title far wider than this bar");
    const int W = 118, cw = 22;
    int firstInk = 1000, lastInk = -1;
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < 14; ++y) {
            int cell = 4, from = cw;
            if (x < cw) cell = 0, from = 0;
            if (x >= W - cw) cell = 5, from = W - cw;
            if (Inner(w, x, y) == Strip(1, cell, (x - from) % cw, y)) continue;
            firstInk = std::min(firstInk, x);
            lastInk = std::max(lastInk, x);
        }
    }
    EXPECT_EQ(firstInk, cw + 4);        // pos 0: the clip starts 4 inside the title area
    EXPECT_EQ(lastInk, W - cw - 4 - 1); // and ends 4 before its right end
}

TEST_F(WindowFrameTest, CloseBoxCellFollowsTheFlags) {
    RecordingWindow* with = Framed(0, OSIWindow::kCloseBox, 200, "");
    auto leftCellMatches = [&](OSIWindow* w, int cell) {
        for (int x = 0; x < 32; ++x)
            for (int y = 0; y < 20; ++y)
                if (Inner(w, x, y) != Strip(0, cell, x, y)) return false;
        return true;
    };
    EXPECT_TRUE(leftCellMatches(with, 0));
    with->SetFlags(with->GetFlags() | OSIWindow::kClosePressed);
    HostSendMessage(with->GetHandle(), WM_NCPAINT, 1, 0);
    EXPECT_TRUE(leftCellMatches(with, 1));
    with->SetFlags(with->GetFlags() & ~OSIWindow::kClosePressed);

    RecordingWindow* without = Framed(0, 0, 200, "");
    EXPECT_TRUE(leftCellMatches(without, 2));
}

TEST_F(WindowFrameTest, BorderOnlyWhiteAndFramelessKinds) {
    RecordingWindow* border = Framed(2, 0, 60, "");
    OSIRect f = border->GetFrameRect();
    EXPECT_EQ(ScreenAt(f.left, f.top + 10), 0u);
    EXPECT_EQ(ScreenAt(f.right - 1, f.top + 10), 0u);
    EXPECT_EQ(ScreenAt(f.left + 1, f.top + 10), 0x202020u);
    delete border;

    // Kind 5 has no frame pixels of its own: the painter whitens the window's whole
    // rectangle, which the content then covers.
    RecordingWindow* white = Framed(5, 0, 60, "");
    white->BeginFrameDraw(1);
    OSIWindowFrame frame;
    frame.Init(white);
    frame.Draw();
    white->EndFrameDraw();
    f = white->GetFrameRect();
    EXPECT_EQ(ScreenAt(f.left + 10, f.top + 10), 0x00FFFFFFu);
}

} // namespace
