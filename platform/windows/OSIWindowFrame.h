// The frame painter: draws a window's own frame for its kind (title bar from a picture strip
// with the close box and the centred title, a one-pixel border, or plain white) during one
// drawing pass inside a frame bracket.
#pragma once
#include <cstdint>

#include "platform/types/OSIPoint.h"

class OSIImage;
class OSIWindow;

class OSIWindowFrame {
public:
    // Cells of the title strip.
    enum Cell { kCloseBox = 0, kClosePressed, kLeftEnd, kBar, kTitleBack, kRightEnd };

    void Init(OSIWindow* window);
    OSIRect GetLocalRect() const;
    void Draw();
    void DrawOutline();
    void PaintWhite();
    void DrawCloseBox();
    void DrawTitleBar();
    void DrawTitle();
    // Tiles a cell over the title bar from inner x from to inner x to.
    void DrawCell(int cell, int32_t from, int32_t to);

    // The title area's left offset in the inner width W for a title tw wide (never negative,
    // even); shared by the bar and the title.
    static int32_t TitlePos(int32_t innerWidth, int32_t titleWidth, int32_t cellWidth);

    OSIWindow* window = nullptr;
    OSIRect rect;
    const OSIImage* picture = nullptr;
    int32_t cellWidth = 0;
    int32_t titleHeight = 0;

private:
    int32_t InnerWidth() const { return rect.right - rect.left - 2; }
    int32_t TitleWidth();
};

// Draws a window's whole frame under the global mutex, as the non-client paint does.
void OSIDrawWindowFrame(OSIWindow* window, int region);
