// Convert2Wax: the small window that turns one mesh or blob object into a new Wax named
// "WaxConverted": grid values per axis, sub-samples, convert and cancel, and the progress bar
// painted while the field is filled. Converting is one undo step, then the window closes.
#pragma once
#include <cstdint>

#include "geometry/volume/MeshToWax.h"
#include "platform/types/OSIPoint.h"
#include "platform/windows/OSIWindow.h"

class Object;
class Wax;

class Convert2Wax : public OSIWindow, public WaxConversionProgress {
public:
    static constexpr uint16_t kTemplate = 6009;
    enum : int32_t { kConvert = 0, kCancel = 1, kGridX = 2, kGridY = 3, kGridZ = 4 };
    enum : int32_t { kSamples = 5, kProgressArea = 10 };
    static constexpr int32_t kBarWidth = 128;

    // Opens the window on the source; a null source or a window that cannot be built is
    // reported (status 257) and no window opens. The window, or null.
    static Convert2Wax* Create(Object* source);
    explicit Convert2Wax(Object* source); // throws for a null source or no window

    void ControlChanged(OSIEvent& event) override;
    // Regenerates the source, converts it and exchanges it for the Wax as one undo step; a
    // failed conversion is reported and leaves the source as it was. A source no longer in the
    // scene is not converted.
    void Convert();

    // A new Wax under the source's parent (or at the end of the root list), with the source's
    // name, material and placement, keyed at the document's time; null (nothing left behind)
    // on any failure or sizes WaxConversionSizeAccepted refuses. The source is left as it is,
    // apart from its faces' scratch words, and its geometry must be current (regenerate it
    // first). The window (null for none) shows the progress.
    static Wax* ConvertObject(WaxConversionProgress* window, Object* source,
                              const WaxConversionSize& size);

    void Start(int32_t total) override;
    // Paints the next slice of the bar: one per sampled row, kBarWidth pixels in all.
    void StepProgress() override;

    // The current workspace's redraw after the window closes (the frame registers it).
    using RedrawHook = void (*)();
    static void SetRedrawHook(RedrawHook hook);
    // The object to convert, looked up by its id: null once converted, while closing, or when
    // it has left the scene since the window opened (deleted, undone).
    Object* Source() const;
    int32_t ProgressDone() const { return done_; }
    int32_t ProgressTotal() const { return total_; }

private:
    void Close();

    int32_t done_ = 0;
    int32_t total_ = 0;
    OSIRect bar_{};
    int32_t sourceId_ = 0;
    OSIType sourceType_ = 0;
    bool hasSource_ = false;
};
