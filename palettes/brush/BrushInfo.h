// BrushInfo: the floating window that edits one brush tip in place: its falloff curve (the 16
// control points dragged up and down over the plotted table), a polygonal outline and its
// side count, the noise amount and the eleven presets, with the outline and the thumbnail's
// 3-D scene drawn as they change, the scene into the window's own image. Closing it redraws
// the brush's thumbnail and the brush list.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/image/OSIImage.h"
#include "platform/windows/OSIWindow.h"

class Brush;
class OSIContextSoftDraw;

class BrushInfo : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 7002;
    enum Item : int32_t {
        kCloseItem = 0,
        kCurveItem = 2, // at least 257 x 257
        kOutlineItem = 3,
        kPreviewItem = 4,
        kPolygonItem = 100,
        kSidesItem = 200,
        kNoiseItem = 300,  // percent
        kPresetItem = 400, // 400 to 410: presets 0 to 10
    };
    static constexpr int32_t kPreviewSize = 64;

    // The point being dragged, -1 for none; one for every editor window.
    static int32_t dragPoint;

    // Throws when the brush is null or the window or its image cannot be made.
    explicit BrushInfo(Brush* brush);
    ~BrushInfo() override;

    // Deletes at once every editor window open on the brush (it is about to go).
    static void CloseAllOn(const Brush* brush);

    void MouseEvent(OSIEvent& event) override;
    void ControlChanged(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;
    int16_t GetCursor(OSIEvent& event) override;

    // The curve over the whole area (-1), or only the band around one point.
    void DrawCurve(int32_t highlight);
    void DrawOutline();
    void DrawPreview();
    // Screen position of control point i in the curve area.
    OSIPoint PointAt(int32_t i) const;

    Brush* brush;
    // The 3-D view's own 64 x 64 picture and the software context that draws into it.
    std::unique_ptr<OSIImage> image;
    std::unique_ptr<OSIContextSoftDraw> context;

private:
    OSIRect ItemRect(int32_t id) const;
    // The highest-numbered point whose 8 x 8 hit box holds p, or the lowest when `first`.
    int32_t HitPoint(const OSIPoint& p, bool first) const;

    BrushInfo* nextInfo_ = nullptr;
};
