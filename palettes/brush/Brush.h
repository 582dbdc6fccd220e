// Brush: one brush tip of the brush set: a falloff curve of 16 control points sampled into a
// 256-entry table, the number of sides of its outline (32 = round), a noise amount and the
// 54 x 36 thumbnail the brush palette shows. The brushes form one global list in palette order.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/image/OSIImage.h"
#include "platform/types/OSITypes.h"

class OSIFile;

class Brush {
public:
    static constexpr OSIType kRecordTag = "BRSH"_4cc;
    static constexpr int32_t kRecordSize = 144; // tag, size and a 136-byte body
    static constexpr int32_t kBodySize = 136;
    static constexpr int32_t kPoints = 16;
    static constexpr int32_t kTableSize = 256;
    static constexpr int32_t kRound = 32;
    static constexpr int32_t kThumbWidth = 54;
    static constexpr int32_t kThumbHeight = 36;
    static constexpr int32_t kStockCount = 14;
    // The most brushes a set holds: the brush set file's records past it are passed over and a
    // duplicate at it is not made (the palette's list, 36 px a row of two, stays within the
    // 16-bit coordinates of its cells).
    static constexpr int32_t kSetLimit = 1024;

    // A brush with the Gaussian profile, 32 sides and no noise, appended at the end of the
    // list; null when memory or its thumbnail cannot be had.
    static Brush* Create();
    // Appends the stock brushes, each with its thumbnail drawn.
    static void CreateStockBrushes();
    static Brush* FirstBrush();
    // Deletes every brush of the list.
    static void DeleteAll();
    // The number of brushes in the list, kept as they come and go.
    static int32_t Count();

    Brush(); // throws when the thumbnail cannot be made
    ~Brush();
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;

    // Takes the brush out of the list and drops its thumbnail.
    void Unlink();
    // Preset falloff kinds 0..10 (Gaussian, cone, dome, plateau, ring, disc, terraces, crater,
    // soft step, exponential, four steps); other kinds are ignored.
    void SetPreset(int32_t kind);
    // Rebuilds the table from the control points' y values.
    void BuildTable();
    // The falloff at x brush radii (0 centre, 1 rim), from the table.
    float ProfileValue(float x) const;
    // The other brush's points, sides and noise (the thumbnail is not redrawn).
    void CopyProfile(const Brush& other);
    // Redraws the thumbnail from the profile; nothing without one.
    void RenderPreview();
    // The thumbnail to show, drawn first when the profile changed since it last was (a brush
    // read from the set is drawn when the list first shows it); null without one.
    OSIImage* Thumbnail();
    // The same picture into an image of any size.
    void RenderPreviewInto(OSIImage& out) const;
    // Opens a brush editor window (BrushInfo) on this brush; nothing opens when it cannot be
    // made. Deleting the brush closes its editor windows.
    void OpenInfoWindow();

    // The 144-byte record: with a size accumulator only 144 is stored there.
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* size, uint32_t mask) const;
    // The 136-byte body after tag and size (whatever `size` says), then the table; the
    // thumbnail is drawn when first shown.
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t size);

    float points[kPoints][2] = {};
    int32_t segments = kRound;
    float noise = 0.0f;
    float table[kTableSize] = {};
    std::unique_ptr<OSIImage> preview;
    bool previewDrawn = false; // the thumbnail shows the present profile
    Brush* next = nullptr;
};

// The spotted backdrop of a brush thumbnail (2 x 2 blocks, brightest a third up from the
// bottom), into the whole image.
void BrushPaintBackdrop(OSIImage& image);
