// The height-image palette: the picture, the height image made from it, its settings and the
// item handler.
#include "palettes/heightimage/ReliefworksImagePalette.h"

#include <algorithm>
#include <new>

#include "app/commands/AppFileServices.h"
#include "app/workspace/WorkSpace.h"
#include "platform/events/OSIEvent.h"
#include "ui/controls/OSIControl.h"
#include "ui/controls/OSIControlValues.h"
#include "platform/windows/OSIControlLayerValues.h"

namespace {

ReliefworksImagePalette* gReliefworksImagePalette = nullptr;

class Maker final : public PaletteMaker {
public:
    BasePalette* Make() override { return new ReliefworksImagePalette(); }
};

// The height of a pixel for one set of settings: the selected bytes averaged, brightness added
// and clamped to 0..255, then pushed from the middle by the contrast. Settings written straight
// into the palette (a replayed step) may be anything: the float-to-integer steps saturate, and
// the offset and the contrast factor are held where every height stays a byte.
class HeightTable {
public:
    HeightTable(uint32_t channelMask, float brightness, float contrast) : mask_(channelMask) {
        for (int shift = 0; shift < 32; shift += 8)
            count_ += (channelMask >> shift & 0xFF) != 0;
        if (count_ == 0) count_ = 1;
        // Past +-256 every height is already 0 or 255, so the limit changes no result.
        offset_ = std::clamp(OSITruncate(brightness * 256.0f), -128, 384) - 128;
        // Contrast kept within -1..1: beyond it the heights would leave 0..255.
        k_ = 256 - std::clamp(OSITruncate(contrast * 256.0f), -256, 256);
    }

    uint32_t operator()(uint32_t pixel) const {
        const uint32_t p = pixel & mask_;
        const int32_t s = int32_t((p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF) + (p >> 24));
        const int32_t a = s / count_ + offset_;
        if (a < 128) return uint32_t(std::max(a, 0) * k_ / 256);
        return uint32_t(255 - (255 - std::min(a, 255)) * k_ / 256);
    }

private:
    uint32_t mask_;
    int32_t count_ = 0;
    int32_t offset_ = 0;
    int32_t k_ = 256;
};

} // namespace

ReliefworksImagePalette* ReliefworksImagePalette::Get() {
    return gReliefworksImagePalette;
}

void RegisterReliefworksImagePalette() {
    static Maker maker;
    RegisterPaletteMaker(PaletteSlot::kReliefworksImage, &maker);
}

ReliefworksImagePalette::ReliefworksImagePalette() : BasePalette(kTemplate, 0) {
    type = kType;
    heightImage.reset(OSIImage::Create(kSide, kSide));
    if (!heightImage) throw std::bad_alloc();
    gReliefworksImagePalette = this;
    PlaceDefault();
    ReadChannels();
    ReadBrightness();
    ReadContrast();
}

ReliefworksImagePalette::~ReliefworksImagePalette() {
    ClearPicture();
    heightImage.reset();
    if (gReliefworksImagePalette == this) gReliefworksImagePalette = nullptr;
}

void ReliefworksImagePalette::PlaceDefault() {
    PlaceBottomRight();
}

void ReliefworksImagePalette::ReadChannels() {
    static constexpr struct {
        int32_t item;
        uint32_t bits;
    } kChannels[] = {{kTopByteItem, 0xFF000000u},
                     {kRedItem, 0x00FF0000u},
                     {kGreenItem, 0x0000FF00u},
                     {kBlueItem, 0x000000FFu}};
    channelMask = 0;
    for (const auto& c : kChannels)
        if (OSIControlIntValue(this, c.item)) channelMask |= c.bits;
}

void ReliefworksImagePalette::ReadBrightness() {
    float value = 0;
    if (OSIControl* control = GetControl(kBrightnessItem)) {
        control->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &value);
        brightness = value * 0.01f;
    }
}

void ReliefworksImagePalette::ReadContrast() {
    float value = 0;
    if (OSIControl* control = GetControl(kContrastItem)) {
        control->GetValue(OSIControl::kTagValue, OSIControl::kFormatFloat, &value);
        contrast = value * 0.01f;
    }
}

void ReliefworksImagePalette::ControlChanged(OSIEvent& event) {
    switch (event.message) {
    case kLoadItem:
        LoadPicture();
        return;
    case kClearItem:
        ClearPicture();
        return;
    case kTopByteItem:
    case kRedItem:
    case kGreenItem:
    case kBlueItem:
        ReadChannels();
        break;
    case kBrightnessItem:
        ReadBrightness();
        break;
    case kContrastItem:
        ReadContrast();
        break;
    default:
        return;
    }
    // Only the preview shows a change of the settings; the views are left alone.
    RebuildHeightImage();
    BeginDraw();
    DrawPreview();
    EndDraw();
}

void ReliefworksImagePalette::Draw(OSIEvent&) {
    EraseContent();
    DrawControls();
    DrawPreview();
}

void ReliefworksImagePalette::DrawPreview() {
    if (!sourcePicture || !heightImage) return;
    const OSIRect source{0, 0, int16_t(heightImage->Height()), int16_t(heightImage->Width())};
    DrawImage(heightImage.get(), source, ItemRect(kPreviewItem));
}

void ReliefworksImagePalette::LoadPicture() {
    AppFileServices* services = GetAppFileServices();
    if (!services) return;
    const std::unique_ptr<OSIImage> picture = services->OpenImageFile();
    if (!picture) return;
    std::unique_ptr<OSIImage> scaled(OSIImage::Create(kSide, kSide));
    if (!scaled) return;
    const OSIRect from{0, 0, int16_t(picture->Height()), int16_t(picture->Width())};
    const OSIRect to{0, 0, int16_t(kSide), int16_t(kSide)};
    scaled->ShrinkFrom(*picture, from, to);
    SetPicture(scaled.release());
}

void ReliefworksImagePalette::SetPicture(OSIImage* picture) {
    sourcePicture.reset(picture);
    RebuildHeightImage();
    const OSIRect preview = ItemRect(kPreviewItem);
    InvalRect(&preview);
    WorkSpace::InvalidateWindows(WorkSpace::GetCurrent(), nullptr);
}

void ReliefworksImagePalette::RebuildHeightImage() {
    if (!heightImage) return;
    const int32_t width = heightImage->Width(), height = heightImage->Height();
    if (!sourcePicture) {
        for (int32_t y = 0; y < height; ++y)
            std::fill_n(heightImage->Row(y), width, 0u);
        return;
    }
    const HeightTable table(channelMask, brightness, contrast);
    // A picture of another size than the height image gives 0 where it has no pixel.
    const int32_t w = std::min(width, sourcePicture->Width());
    const int32_t h = std::min(height, sourcePicture->Height());
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* out = heightImage->Row(y);
        const uint32_t* in = y < h ? sourcePicture->Row(y) : nullptr;
        for (int32_t x = 0; x < width; ++x)
            out[x] = in && x < w ? table(in[x]) * 0x010101u : 0u;
    }
}

float ReliefworksImagePalette::HeightAt(float u, float v) const {
    if (!heightImage) return 0.0f;
    const float x = (u + 1.0f) * 128.0f;
    const float y = (1.0f - v) * 128.0f;
    // Truncated toward zero, anything above -1 lands in column or row 0; NaN lands nowhere.
    if (!(x > -1.0f && x < float(heightImage->Width()) && y > -1.0f &&
          y < float(heightImage->Height())))
        return 0.0f;
    const int32_t column = int32_t(x), row = int32_t(y);
    return float(heightImage->Row(row)[column] & 0xFF) / 255.0f;
}

void ReliefworksImagePalette::SaveSettings() {
    savedChannelMask = channelMask;
    savedBrightness = brightness;
    savedContrast = contrast;
}

void ReliefworksImagePalette::RestoreSettings() {
    channelMask = savedChannelMask;
    brightness = savedBrightness;
    contrast = savedContrast;
    RebuildHeightImage();
}
