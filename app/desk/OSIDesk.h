// The desk: one borderless window the size of the screen behind every other window, painting
// the backdrop (a pattern picture or a solid colour, optionally brightened by a vertical
// gradient) with every window's soft shadow, composed in 128 x 128 tiles.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/image/OSIImage.h"
#include "platform/windows/OSIWindow.h"

class OSIDesk : public OSIWindow {
public:
    static constexpr int kTile = 128;
    static constexpr uint32_t kDeskFlags = 0x443; // no frame, desk, content clicks
    static constexpr int16_t kShadowPict = 8007;
    static constexpr int16_t kFirstPatternPict = 8100;

    // Throws when an image cannot be made or the shadow picture is missing.
    OSIDesk();
    ~OSIDesk() override;

    void Select() override {}
    void Activated(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;
    // The subclass's foreground, drawn into the tile whose top-left lies at desk (h, v).
    virtual void DrawForeground(int16_t h, int16_t v) { (void)h, (void)v; }

    // 0xRRGGBB in the upper 24 bits, the mode in the low byte: 0-3 a pattern, 4 solid.
    void SetBackground(uint32_t word);
    uint32_t GetBackground() const { return background_; }
    void SetGradient(int32_t flag);
    int32_t GetGradient() const { return gradient_; }

    // The shadow margin: the height of the shadow picture.
    static int ShadowMargin() { return shadowMargin_; }

    // Tile steps, for tests.
    bool IsTileVisible(int column, int row);
    void RenderTile(int column, int row);
    void DrawShadows(int column, int row);
    void DrawFrameShadow(int column, int row, const OSIRect& frame);
    OSIImage* TileImage() const { return tile_.get(); }

protected:
    // The tile image the foreground draws into.
    OSIImage* Tile() const { return tile_.get(); }

private:
    void Release();
    OSIRect DeskFrameOf(OSIWindow* w);

    uint32_t background_ = 0xFFFFFFFF;
    int32_t gradient_ = -1;
    std::unique_ptr<OSIImage> pattern_;
    std::unique_ptr<OSIImage> shadow_;
    std::unique_ptr<OSIImage> tile_;
    static int shadowMargin_;
};
