// ReliefworksImagePalette: the floating palette of the Reliefworks workspace. It keeps a picture
// chosen by the user, scaled to 256 x 256, and the grey height image made from it by channel
// selection, brightness and contrast; the height-map tools sample heights from it.
#pragma once
#include <cstdint>
#include <memory>

#include "app/palette/BasePalette.h"
#include "platform/image/OSIImage.h"

class ReliefworksImagePalette : public BasePalette {
public:
    static constexpr uint16_t kTemplate = 110;
    static constexpr OSIType kType = "RELF"_4cc;
    static constexpr int32_t kSide = 256;
    // Window items.
    enum : int32_t {
        kPreviewItem = 0,
        kLoadItem = 1,
        kClearItem = 2,
        kTopByteItem = 3,
        kRedItem = 4,
        kGreenItem = 5,
        kBlueItem = 6,
        kBrightnessItem = 7,
        kContrastItem = 8,
    };

    // Throws when the window or the height image cannot be made.
    ReliefworksImagePalette();
    ~ReliefworksImagePalette() override;

    static ReliefworksImagePalette* Get();

    void PlaceDefault() override;
    void ControlChanged(OSIEvent& event) override;
    void Draw(OSIEvent& event) override;
    // The height image stretched over item 0 while a picture is loaded.
    void DrawPreview();

    // The open dialog over the image importers; the chosen picture, scaled to 256 x 256,
    // replaces the loaded one. A cancelled or failed open changes nothing.
    void LoadPicture();
    void ClearPicture() { SetPicture(nullptr); }
    // Takes the picture (null: none), rebuilds the height image and asks for redraws.
    void SetPicture(OSIImage* picture);
    // The height image from the loaded picture and the three settings; all 0 without a picture.
    void RebuildHeightImage();

    bool HasImage() const { return sourcePicture != nullptr; }
    // Height 0..1 at (u, v), each -1..1 across the image, v upward; 0 outside it.
    float HeightAt(float u, float v) const;
    const OSIImage* HeightImage() const { return heightImage.get(); }
    const OSIImage* SourcePicture() const { return sourcePicture.get(); }

    // One saved copy of the settings for the replay of recorded steps.
    void SaveSettings();
    // The saved settings back, and the height image rebuilt from them.
    void RestoreSettings();

    std::unique_ptr<OSIImage> heightImage;
    std::unique_ptr<OSIImage> sourcePicture;
    uint32_t channelMask = 0;
    uint32_t savedChannelMask = 0;
    float brightness = 0.5f;
    float savedBrightness = 0.5f;
    float contrast = 0.0f;
    float savedContrast = 0.0f;

private:
    // The settings from items 3 to 6, 7 and 8.
    void ReadChannels();
    void ReadBrightness();
    void ReadContrast();
};

// Registers the height-image palette's maker with the palette set.
void RegisterReliefworksImagePalette();
