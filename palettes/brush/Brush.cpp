// Brush tips: presets, the falloff table, the list, records and thumbnails.
#include "palettes/brush/Brush.h"

#include <algorithm>
#include <cmath>

#include "palettes/brush/BrushInfo.h"
#include "platform/io/OSIFile.h"
#include "platform/types/OSICreate.h"

namespace {

// Keeps the brushes in one linked list and turns the 16 profile points of each into a 256-entry
// falloff table. A brush joins the end of the list when constructed and leaves it when destroyed,
// so the first and last pointers and the count must change together. SetPreset, CopyProfile and
// Read all finish by rebuilding the table, because ProfileValue looks at nothing else. Records
// hold the points, segments and noise but not the table.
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
        // A bell curve shifted and scaled to run from exactly 1 at x = 0 to 0 at x = 1; kind 9
        // does the same with a plain exponential.
        return float((std::exp(-4.58 * x * x) - std::exp(-4.58)) / (1.0 - std::exp(-4.58)));
    case 1:
        return 1.0f - x;
    case 2:
        // The last x may round to slightly above 1, and the max keeps the root from becoming NaN.
        return float(std::sqrt(std::max(0.0, 1.0 - double(x) * x)));
    case 3:
        return x < 0.5f ? 1.0f : 2.0f - 2.0f * x;
    case 4:
        return x < 0.5f ? 0.0f : 1.0f;
    case 5:
        return x < 0.5f ? 1.0f : 0.0f;
    case 6:
        // The limits lie just under one and two thirds, so points 5 and 10 (x = 5/15 and 10/15)
        // already belong to the next step.
        return x < 0.333f ? 1.0f : (x < 0.666f ? 0.6666667f : 0.33333334f);
    case 7:
        return float(1.0 - 0.5 * std::sqrt(std::max(0.0, 1.0 - double(x) * x)));
    case 8:
        // An S-curve centred on 0.75: 0.99 at x = 0.5, 0.5 at 0.75 and 0.01 at 1.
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
// The negative kind ends the table, so new rows go before it.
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
    // The brush is already in the list, and its destructor will not run after a throw, so it has
    // to be taken out by hand.
    if (!preview) {
        Unlink();
        throw 0;
    }
    SetPreset(0);
}

Brush::~Brush() {
    // The windows on this brush are closed while it is still whole and in the list.
    BrushInfo::CloseAllOn(this);
    Unlink();
}

void Brush::Unlink() {
    Brush* before = nullptr;
    // Walks the links themselves, so removing the first brush needs no special case. The brush
    // before is remembered because the last pointer must step back to it, or to null when the list
    // empties.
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
    // Each destructor moves the first pointer on, which is what ends this loop.
    while (gFirstBrush)
        delete gFirstBrush;
    FreePreviewPools();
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
    // Only the heights shape the curve; the stored x values are not used, and the points count as
    // evenly spaced.
    auto y = [this](int i) { return points[i][1]; };
    const float c = 0.03846154f;
    // The curve is a chain of quadratic pieces that meet halfway between neighbouring points. This
    // first piece runs from point 0 to the middle of points 1 and 2 in steps of 1/26.
    for (int k = 0; k < 26; ++k) {
        const float t = float(k) * c, s = 1.0f - t;
        table[k] = Clamp01(s * s * y(0) + 2 * t * s * y(1) + t * t * (y(1) + y(2)) / 2);
    }
    // Twelve pieces of 17 entries fill 26 to 229, each pulled towards one point. For the straight
    // preset, entry 26 is the mean of 14/15 and 13/15, which is 0.9.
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
    // The last piece stops at t = 25/26, and some presets end above zero, so the rim is forced to
    // 0. ProfileValue returns this entry for every distance of 1 or more.
    table[255] = 0.0f;
}

float Brush::ProfileValue(float x) const {
    const float s = x * 255.0f;
    if (!(s > 0.0f)) return table[0]; // also a NaN distance
    if (s >= 255.0f) return table[255];
    // Here s is below 255, so k + 1 stays inside the table. A distance of 0.5 gives 127.5, the
    // mean of entries 127 and 128.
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

// Expects the tag and size that Write puts first to have been consumed already. Everything is read
// into locals, so a short or unusable record leaves the brush unchanged.
OSIErr Brush::Read(OSIFile* f, int32_t) {
    float read[kPoints][2];
    int32_t sides = 0;
    float amount = 0.0f;
    for (auto& p : read) {
        if (OSIErr err = f->ReadLong(&p[0])) return err;
        if (OSIErr err = f->ReadLong(&p[1])) return err;
    }
    if (OSIErr err = f->ReadLong(&sides)) return err;
    if (OSIErr err = f->ReadLong(&amount)) return err;
    // Values are taken as stored, save those no arithmetic can use: a NaN would give every dab
    // a NaN weight.
    if (!std::isfinite(amount)) return kOSIErrOpen;
    for (const auto& p : read)
        if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return kOSIErrOpen;
    std::copy(&read[0][0], &read[0][0] + 2 * kPoints, &points[0][0]);
    segments = sides;
    noise = amount;
    BuildTable();
    previewDrawn = false;
    return kOSINoErr;
}
