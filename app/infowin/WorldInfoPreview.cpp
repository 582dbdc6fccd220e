// The World window's preview: a thread refines the 128 x 96 picture in three passes (4 x 4
// blocks, 2 x 2 blocks, single pixels) and posts a repaint after each batch; it sleeps once the
// picture is exact until a change wakes it.
#include <algorithm>
#include <cmath>

#include "app/infowin/InfoWindowSupport.h"
#include "app/infowin/WorldInfo.h"
#include "platform/events/OSIEvent.h"
#include "platform/events/OSIPostEvent.h"
#include "scene/world/World.h"
#include "ui/controls/OSIControl.h"

namespace {
constexpr int32_t kPreviewArea = 100;
constexpr int32_t kRepaintKey = 1;
// The finished preview's longest nap; a change wakes it at once.
constexpr double kIdleSeconds = 5.0;

uint32_t Channel(float c) {
    return uint32_t(std::clamp(std::lround(double(c) * 255.0), 0L, 255L));
}

// Sample p of the three passes: its pixel and the size of the block it fills.
void SampleAt(int32_t p, int32_t* x, int32_t* y, int32_t* size) {
    if (p < 768) {
        *x = 4 * (p % 32);
        *y = 4 * (p / 32);
        *size = 4;
        return;
    }
    if (p < 3072) {
        const int32_t q = p - 768, r = q / 96, k = q % 96;
        *x = k < 32 ? 4 * k + 2 : 2 * (k - 32);
        *y = k < 32 ? 4 * r : 4 * r + 2;
        *size = 2;
        return;
    }
    const int32_t q = p - 3072, r = q / 192, k = q % 192;
    *x = k < 64 ? 2 * k + 1 : k - 64;
    *y = k < 64 ? 2 * r : 2 * r + 1;
    *size = 1;
}
} // namespace

uint32_t WorldInfo::PreviewColourAt(int32_t x, int32_t y) const {
    float c[3] = {0.0f, 0.0f, 0.0f};
    if (world_->mode == kWorldBackdrop) {
        world_->PictureColour(c, float(x) / 127.0f, float(95 - y) / 95.0f);
    } else {
        float d[3] = {float(x - 64) / 48.0f, float(48 - y) / 48.0f, -1.0f};
        const float n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (float& v : d)
            v /= n;
        const float origin[3] = {0.0f, 0.0f, 0.0f};
        world_->BackgroundColour(origin, d, c);
    }
    return Channel(c[0]) << 16 | Channel(c[1]) << 8 | Channel(c[2]);
}

void WorldInfo::ComputeBatch(int32_t first) {
    for (int32_t p = first; p < first + kBatch && p < kPreviewSamples; ++p) {
        int32_t x = 0, y = 0, size = 1;
        SampleAt(p, &x, &y, &size);
        const uint32_t colour = PreviewColourAt(x, y);
        for (int32_t v = y; v < std::min(y + size, kPreviewHeight); ++v)
            for (int32_t h = x; h < std::min(x + size, kPreviewWidth); ++h)
                preview_->Row(v)[h] = colour;
    }
}

uint32_t WorldInfo::PreviewThread(void* self) {
    auto* w = static_cast<WorldInfo*>(self);
    for (;;) {
        if (w->dirty_.load()) {
            // Progress first: a change that comes in between is computed from the start too.
            w->progress_.store(0);
            w->dirty_.store(0);
        }
        const int32_t p = w->progress_.load();
        if (p >= kPreviewSamples) {
            OSIThreadSleep(kIdleSeconds); // a safe point: the window's end takes the thread here
            continue;
        }
        {
            // Reads the World and writes the picture while nothing else changes either.
            InfoSceneLock lock;
            w->ComputeBatch(p);
        }
        w->progress_.store(p + kBatch);
        if (!w->dirty_.load()) OSIPostNotification(w, kRepaintKey);
    }
}

uint32_t WorldInfo::PreviewPixel(int32_t x, int32_t y) const {
    InfoSceneLock lock;
    return preview_->Row(y)[x] & 0xFFFFFF;
}

void WorldInfo::Notify(OSIEvent& event) {
    if (event.message != kRepaintKey) return;
    if (OSIControl* area = GetControl(kPreviewArea)) {
        OSIRect r;
        area->GetRect(&r);
        InvalRect(&r);
    }
}

void WorldInfo::Draw(OSIEvent&) {
    OSIControl* area = GetControl(kPreviewArea);
    OSIRect r;
    if (area) area->GetRect(&r);
    const OSIRect bounds = GetDrawBounds();
    const bool onlyPreview = area && bounds.left >= r.left && bounds.top >= r.top &&
                             bounds.right <= r.right && bounds.bottom <= r.bottom;
    if (!onlyPreview) {
        EraseContent();
        DrawControls();
    }
    if (!area) return;
    OSIRect source;
    source.Set(0, 0, kPreviewWidth, kPreviewHeight);
    InfoSceneLock lock;
    DrawImage(preview_.get(), source, r);
}
