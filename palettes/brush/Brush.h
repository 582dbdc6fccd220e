// Brush: one brush tip of the brush set: a falloff curve of 16 control points sampled into a
// 256-entry table, the number of sides of its outline (32 = round), a noise amount and the
// 54 x 36 thumbnail the brush palette shows. The brushes form one global list in palette order.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/image/OSIImage.h"
#include "platform/types/OSITypes.h"

class OSIContext;
class OSIFile;
struct MeshFace;
struct MeshVertex;
struct OSIVector3;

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
    // The preview pools: enough for the largest mound (32 sides of 16 rings and the centre).
    static constexpr int32_t kPoolVertices = 513;
    static constexpr int32_t kPoolFaces = 992;

    // A brush with the Gaussian profile, 32 sides and no noise, appended at the end of the
    // list; null when memory or its thumbnail cannot be had.
    static Brush* Create();
    // Appends the stock brushes, each with its thumbnail drawn.
    static void CreateStockBrushes();
    static Brush* FirstBrush();
    // Deletes every brush of the list, then frees the preview pools.
    static void DeleteAll();
    // The preview pools, allocated when missing: 257 when memory runs out.
    [[nodiscard]] static OSIErr InitPreviewPools();
    static void FreePreviewPools();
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
    // The same picture into an image of any size (drawn at twice its size and shrunk); on a
    // failure the error is reported and the picture is pure red.
    void RenderPreviewInto(OSIImage& out) const;
    static void MarkPreviewFailed(OSIImage& out);

    // The steps of the preview scene, which the brush editor draws too. Between
    // BuildPreviewMesh (false, and nothing taken, when the pools run short) and
    // ReleasePreviewMesh the brush's preview lists hold the mound's records.
    static void PaintBackdrop(OSIImage& image);
    bool BuildPreviewMesh() const;
    void PlacePreviewVertices() const;
    void ShadePreviewVertices(const OSIVector3& light) const; // colours into u, v, w
    void DrawPreviewMesh(OSIContext& context) const;
    void ReleasePreviewMesh() const;
    // The mound's sides: the outline's, 3..32.
    int32_t PreviewSides() const;
    // The whole scene (backdrop and mound) into the image through a software context made on
    // that image; false, with nothing drawn, when the frame cannot begin or the pools run short.
    bool DrawPreviewScene(OSIContext& context, OSIImage& image) const;
    // Opens a brush editor window (BrushInfo) on this brush; nothing opens when it cannot be
    // made. Deleting the brush closes its editor windows.
    void OpenInfoWindow();

    // The 144-byte record: with a size accumulator only 144 is stored there.
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* size, uint32_t mask) const;
    // The 136-byte body after tag and size (whatever `size` says), then the table; the
    // thumbnail is drawn when first shown. A record with a control value or a noise amount
    // that is not finite is damaged: 1, and the brush stays as it was.
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t size);

    float points[kPoints][2] = {};
    int32_t segments = kRound;
    float noise = 0.0f;
    float table[kTableSize] = {};
    std::unique_ptr<OSIImage> preview;
    bool previewDrawn = false; // the thumbnail shows the present profile
    Brush* next = nullptr;
    mutable MeshVertex* previewVertices = nullptr;
    mutable MeshFace* previewFaces = nullptr;

    static MeshVertex* vertexPool;
    static MeshFace* facePool;
};
