// Volumetric: the base of the participating media: a sphere of coloured, partly transparent
// medium that the image renderer marches rays through. It keeps the sphere and the march
// settings, the list of every volume, the volume record, the ray-sphere test and the march; a
// subclass answers the colour and density at a point.
#pragma once
#include <cstdint>

#include "platform/types/OSIFloatColor.h"
#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIVector.h"
#include "scene/object/Object.h"

// The volume chunk of the record and its two sub-chunks (tag 4 is also its mask bit).
constexpr uint32_t kVolumeChunk = 0x4;
constexpr uint32_t kVolumeDiameterSteps = 0x10000;
constexpr uint32_t kVolumeJitter = 0x20000;
// Samples across a diameter are kept within this range, whatever a file or a caller gives.
constexpr int32_t kVolumeMinSteps = 1;
constexpr int32_t kVolumeMaxSteps = 1024;

class Volumetric : public Object {
public:
    ~Volumetric() override;

    // ---- Placement, drawing and picking in the views ----
    // Mode 0: the sphere moves with a world-space matrix (the radius follows its rim point);
    // mode 1 moves the centre to the matrix's translation; bit 31 is ignored.
    void Transform(const OSIMatrix& m, int32_t mode) override;
    OSIMatrix GetLocalMatrix() override; // a translation to the centre
    // Three circles of the sphere, red when selected, black otherwise.
    void DrawInView(OSIContext* context, uint32_t drawFlags) override;
    // 2 anywhere in the ball. A volume has no handles: the base's selection serves it.
    int32_t PickDistance(const OSIRay& ray, float* distance) override;
    bool PicksByFaces() const override { return false; }
    // Seven points shared by every volume: the centre and the six points at the radius.
    MeshVertex* TransformToView(const OSIMatrix& matrix) override;
    [[nodiscard]] OSIErr PrepareRender(float time, const OSIMatrix& view, Camera* camera) override;
    void EndRender(float time) override;

    // ---- Record ----
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t bodySize) override;
    [[nodiscard]] OSIErr WriteVolumeChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr ReadVolumeChunk(OSIFile* f, int32_t size);

    // ---- Ray marching (render space, after PrepareRender) ----
    // The colour and density of the medium at a point of volume space. The base medium is black
    // with density 1.
    virtual void GetVolumeColour(const OSIVector3& point, float colour[3], float* density) const;
    // Where a ray with a unit direction enters and leaves the sphere: true with the two
    // distances, or false with -1 and -1 for a miss, a touch, a sphere behind or a hidden volume.
    bool IntersectRay(const OSIVector3& origin, const OSIVector3& direction, float* entry,
                      float* exit) const;
    // Marches the stretch from `from` to `to`: the colour already weighted by the volume's own
    // transmittance in front of each sample, and the share of what lies behind that gets through.
    void TraceRay(const OSIVector3& from, const OSIVector3& to, float colour[3],
                  float* transmittance) const;
    // Clips a volume-space segment to the sphere; false when it misses.
    bool ClipSegment(OSIVector3* p0, OSIVector3* p1) const;

    // Sets the samples across a diameter, kept within kVolumeMinSteps..kVolumeMaxSteps.
    void SetDiameterSteps(int32_t steps);
    int32_t DiameterSteps() const { return diameterSteps_; }

    OSIVector3 centre{0.0f, 0.0f, 0.0f}; // volume space (the parent's)
    float radius = 1.0f;
    float jitter = 0.35f; // in sample spacings

    // Render-space copies made by PrepareRender for one frame.
    OSIVector3 renderCentre{0.0f, 0.0f, 0.0f};
    float renderRadius = 0.0f;
    OSIMatrix volumeToRender;
    OSIMatrix renderToVolume;

    Volumetric* nextVolume = nullptr;

protected:
    // Defaults, at the head of the volume list; the kind sets its type code and adds it to the
    // scene.
    Volumetric();

private:
    int32_t diameterSteps_ = 32;
};

// Every volume, the newest first; the list owns none of them.
extern Volumetric* volumeList;

// The renderer's volume pass over one ray segment from a to b: the colour seen at b becomes
// T x colour + the volumes' colour. Nothing happens without volumes or when a equals b.
void MarchVolumes(const OSIVector3& a, const OSIVector3& b, float colour[3]);
