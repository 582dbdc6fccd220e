// Brush tips: presets, the falloff table, the list, records and thumbnails.
#include "palettes/brush/Brush.h"

#include <algorithm>
#include <cmath>

#include "palettes/brush/BrushInfo.h"
#include "platform/draw/OSINoise.h"
#include "platform/io/OSIFile.h"
#include "platform/types/OSICreate.h"

namespace {

Brush* gFirstBrush = nullptr;
Brush* gLastBrush = nullptr;
int32_t gBrushCount = 0;

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// y of a preset at the stored x.
float PresetValue(int32_t kind, float x) {
    switch (kind) {
    case 0:
        return float((std::exp(-4.58 * x * x) - std::exp(-4.58)) / (1.0 - std::exp(-4.58)));
    case 1:
        return 1.0f - x;
    case 2:
        return float(std::sqrt(std::max(0.0, 1.0 - double(x) * x)));
    case 3:
        return x < 0.5f ? 1.0f : 2.0f - 2.0f * x;
    case 4:
        return x < 0.5f ? 0.0f : 1.0f;
    case 5:
        return x < 0.5f ? 1.0f : 0.0f;
    case 6:
        return x < 0.333f ? 1.0f : (x < 0.666f ? 0.6666667f : 0.33333334f);
    case 7:
        return float(1.0 - 0.5 * std::sqrt(std::max(0.0, 1.0 - double(x) * x)));
    case 8:
        return float(1.0 / (1.0 + std::exp(4.0 * std::log(99.0) * (x - 0.75))));
    case 9:
        return float((std::exp(-4.58 * x) - std::exp(-4.58)) / (1.0 - std::exp(-4.58)));
    default:
        return x < 0.25f ? 1.0f : (x < 0.5f ? 0.75f : (x < 0.75f ? 0.5f : 0.25f));
    }
}

struct StockRow {
    int32_t kind, segments, noisePercent;
};
constexpr StockRow kStock[] = {{0, 32, 0}, {1, 32, 0}, {2, 32, 0},  {8, 32, 0},  {3, 32, 0},
                               {5, 32, 0}, {6, 32, 0}, {4, 32, 0},  {0, 4, 0},   {0, 5, 0},
                               {1, 4, 0},  {1, 5, 0},  {0, 32, 50}, {1, 32, 50}, {-1, 0, 0}};

} // namespace

Brush* Brush::Create() {
    return OSICreate<Brush>();
}

Brush::Brush() {
    (gLastBrush ? gLastBrush->next : gFirstBrush) = this;
    gLastBrush = this;
    ++gBrushCount;
    preview.reset(OSIImage::Create(kThumbWidth, kThumbHeight));
    if (!preview) {
        Unlink();
        throw 0;
    }
    SetPreset(0);
}

Brush::~Brush() {
    BrushInfo::CloseAllOn(this);
    Unlink();
}

void Brush::Unlink() {
    Brush* before = nullptr;
    for (Brush** link = &gFirstBrush; *link; before = *link, link = &(*link)->next)
        if (*link == this) {
            *link = next;
            if (gLastBrush == this) gLastBrush = before;
            --gBrushCount;
            break;
        }
    next = nullptr;
    preview.reset();
}

Brush* Brush::FirstBrush() {
    return gFirstBrush;
}

int32_t Brush::Count() {
    return gBrushCount;
}

void Brush::DeleteAll() {
    while (gFirstBrush)
        delete gFirstBrush;
}

void Brush::CreateStockBrushes() {
    for (const StockRow* row = kStock; row->kind >= 0; ++row) {
        Brush* b = Create();
        if (!b) continue;
        b->noise = Clamp01(float(row->noisePercent) * 0.01f);
        b->segments = std::clamp(row->segments, 0, kRound);
        b->SetPreset(row->kind);
        b->RenderPreview();
    }
}

void Brush::SetPreset(int32_t kind) {
    if (kind < 0 || kind > 10) return;
    for (int i = 0; i < kPoints; ++i) {
        const float x = float(i) * (1.0f / 15.0f);
        points[i][0] = x;
        points[i][1] = PresetValue(kind, x);
    }
    BuildTable();
}

void Brush::BuildTable() {
    auto y = [this](int i) { return points[i][1]; };
    const float c = 0.03846154f;
    for (int k = 0; k < 26; ++k) {
        const float t = float(k) * c, s = 1.0f - t;
        table[k] = Clamp01(s * s * y(0) + 2 * t * s * y(1) + t * t * (y(1) + y(2)) / 2);
    }
    for (int j = 0; j < 12; ++j)
        for (int k = 26 + 17 * j; k <= 42 + 17 * j; ++k) {
            const float t = float(k - (26 + 17 * j)) / 17.0f, s = 1.0f - t;
            table[k] = Clamp01(s * s * (y(j + 1) + y(j + 2)) / 2 + 2 * t * s * y(j + 2) +
                               t * t * (y(j + 2) + y(j + 3)) / 2);
        }
    for (int k = 230; k < 256; ++k) {
        const float t = float(k - 230) * c, s = 1.0f - t;
        table[k] = Clamp01(s * s * (y(13) + y(14)) / 2 + 2 * t * s * y(14) + t * t * y(15));
    }
    table[255] = 0.0f;
}

float Brush::ProfileValue(float x) const {
    const float s = x * 255.0f;
    if (!(s > 0.0f)) return table[0]; // also a NaN distance
    if (s >= 255.0f) return table[255];
    const int k = int(s);
    const float f = s - float(k);
    return (1.0f - f) * table[k] + f * table[k + 1];
}

void Brush::CopyProfile(const Brush& other) {
    std::copy(&other.points[0][0], &other.points[0][0] + 2 * kPoints, &points[0][0]);
    segments = other.segments;
    noise = other.noise;
    BuildTable();
}

OSIErr Brush::Write(OSIFile* f, int32_t* size, uint32_t) const {
    if (size) {
        *size = kRecordSize;
        return kOSINoErr;
    }
    if (OSIErr err = f->WriteLong(int32_t(kRecordTag))) return err;
    if (OSIErr err = f->WriteLong(kBodySize)) return err;
    for (const auto& p : points) {
        if (OSIErr err = f->WriteFloat(p[0])) return err;
        if (OSIErr err = f->WriteFloat(p[1])) return err;
    }
    if (OSIErr err = f->WriteLong(segments)) return err;
    return f->WriteFloat(noise);
}

OSIErr Brush::Read(OSIFile* f, int32_t) {
    for (auto& p : points) {
        if (OSIErr err = f->ReadLong(&p[0])) return err;
        if (OSIErr err = f->ReadLong(&p[1])) return err;
    }
    if (OSIErr err = f->ReadLong(&segments)) return err;
    if (OSIErr err = f->ReadLong(&noise)) return err;
    BuildTable();
    previewDrawn = false;
    return kOSINoErr;
}

void BrushPaintBackdrop(OSIImage& image) {
    const int32_t w = image.Width(), h = image.Height();
    const int32_t half = w / 2, c = h - h / 3;
    for (int32_t y = 0; y < h; y += 2) {
        const int32_t a = 2 * std::abs(y - c);
        for (int32_t k = 0; 2 * k < half; ++k) {
            int32_t r = a;
            while ((r + 1) * (r + 1) <= a * a + k * k)
                ++r;
            const uint32_t g = uint32_t(std::clamp(64 + (255 - r) / 2, 0, 255));
            const uint32_t px = (g << 16) | (g << 8) | g;
            for (int32_t yy = y; yy < std::min(y + 2, h); ++yy) {
                uint32_t* row = image.Row(yy);
                for (int32_t x :
                     {half + 2 * k, half + 2 * k + 1, half - 2 * k - 2, half - 2 * k - 1})
                    if (x >= 0 && x < w) row[x] = px;
            }
        }
    }
}

// The thumbnail: the backdrop, then the tip seen from the side as a lit mound (its profile
// across the diameter, roughened by the noise amount), with its outline's side count marked by
// ticks along the base; drawn twice as large and shrunk.
void Brush::RenderPreview() {
    if (!preview) return;
    RenderPreviewInto(*preview);
    previewDrawn = true;
}

OSIImage* Brush::Thumbnail() {
    if (preview && !previewDrawn) RenderPreview();
    return preview.get();
}

void Brush::RenderPreviewInto(OSIImage& out) const {
    std::unique_ptr<OSIImage> big(OSIImage::Create(2 * out.Width(), 2 * out.Height()));
    if (!big) {
        OSIColor red;
        red.Set(255, 0, 0);
        out.SetColor(red);
        out.Fill();
        return;
    }
    BrushPaintBackdrop(*big);
    const int32_t w = big->Width(), h = big->Height();
    const float centre = float(w) / 2.0f, radius = float(w) * 0.42f;
    const float base = float(h) - float(h) / 3.0f, top = 8.0f;
    OSINoiseResetRandom();
    for (int32_t x = 0; x < w; ++x) {
        const float d = std::fabs((float(x) + 0.5f - centre) / radius);
        if (d > 1.0f) continue;
        const float r = OSINoiseNextRandom();
        const float height = ProfileValue(d) * (1.0f - r * noise);
        const float slope = ProfileValue(std::min(1.0f, d + 0.02f)) - ProfileValue(d);
        const float lit =
            std::clamp(0.55f - slope * 12.0f * (x < centre ? -1.0f : 1.0f), 0.1f, 1.0f);
        const int32_t y0 = int32_t(base - height * (base - top));
        for (int32_t y = std::max(0, y0); y < int32_t(base); ++y) {
            const float depth = float(y - y0) / std::max(1.0f, base - float(y0));
            const uint32_t red = uint32_t(
                std::clamp(255.0f * (0.7f * lit + 0.1f) * (1.0f - 0.3f * depth), 0.0f, 255.0f));
            const uint32_t green = uint32_t(
                std::clamp(255.0f * (0.5f * lit + 0.1f) * (1.0f - 0.3f * depth), 0.0f, 255.0f));
            const uint32_t blue = uint32_t(std::clamp(255.0f * 0.1f, 0.0f, 255.0f));
            big->Row(y)[x] = (red << 16) | (green << 8) | blue;
        }
        // The mirror image under the base line, faded.
        for (int32_t y = int32_t(base); y < std::min(h, int32_t(base) + int32_t(height * 6.0f));
             ++y) {
            uint32_t& p = big->Row(y)[x];
            p = ((p >> 1) & 0x7F7F7F) + 0x302010;
        }
    }
    if (segments < kRound) // a polygonal tip: one tick per side along the base
        for (int32_t i = 0; i < std::max(segments, 0); ++i) {
            const int32_t x =
                int32_t(centre - radius + 2.0f * radius * (float(i) + 0.5f) / float(segments));
            for (int32_t y = int32_t(base) + 2; y < std::min(h, int32_t(base) + 6); ++y)
                if (x >= 0 && x < w) big->Row(y)[x] = 0xFFFFFF;
        }
    OSIRect from, to;
    from.Set(0, 0, w, h);
    to.Set(0, 0, out.Width(), out.Height());
    out.ShrinkFrom(*big, from, to);
}
