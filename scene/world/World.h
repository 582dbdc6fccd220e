// World: the scene's environment ('WRLD'), what a ray sees when it leaves the scene: black, a
// solid colour, a backdrop picture on a plane facing the camera, or a sky with two cloud layers
// and haze; animated by WorldKF keys.
#pragma once
#include <cstdint>

#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIString.h"
#include "scene/object/Object.h"
#include "scene/world/WorldKF.h"

class WorldPicture;

constexpr uint32_t kWorldChunkSettings = 0x4;
constexpr int32_t kWorldSettingsPayload = 288;
constexpr uint32_t kWorldFlags = 0x890;

enum WorldBackgroundMode : int32_t {
    kWorldBlack = 0,
    kWorldSolid = 1,
    kWorldBackdrop = 2,
    kWorldSky = 3, // and any other value
};

class World : public Object {
public:
    // The one World, made on first use; null when memory runs out.
    static World* Get();
    static World* Instance() { return sInstance; }
    static void RegisterType();

    World();
    ~World() override;

    // The colour along a ray (view space) that leaves the scene; the direction comes back
    // scaled by 32000, the far point of the ray. Allocates nothing.
    void BackgroundColour(const float origin[3], float direction[3], float colour[3]) const;
    // True with the colour when the whole background is one colour.
    bool GetUniformBackground(float colour[3]) const;
    // The backdrop picture's colour at (u, v); black without a picture.
    void PictureColour(float colour[3], float u, float v) const;
    // Sets the picture path and loads the picture (see WorldPictureServices::SetFromPath).
    [[nodiscard]] OSIErr SetPicturePath(const OSIString& path);
    WorldPicture* Picture() const { return picture_; }

    MeshVertex* TransformToView(const OSIMatrix&) override { return nullptr; }
    [[nodiscard]] OSIErr PrepareRender(float t, const OSIMatrix& view, Camera* camera) override;
    void EndRender(float t) override;
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t bodySize) override;
    [[nodiscard]] OSIErr PrepareSave(const OSIFileSpec& destination,
                                     PlugInRecord* exporter) override;
    [[nodiscard]] OSIErr NewKeyFrame(ObjectKF** out) override;
    [[nodiscard]] OSIErr StoreInKeyFrame(ObjectKF* key, uint32_t mask) override;
    [[nodiscard]] OSIErr SetTime(float t, uint32_t mask) override;

    [[nodiscard]] OSIErr WriteSettingsChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr ReadSettingsChunk(OSIFile* f, int32_t size);

    OSIMatrix viewRotation; // inverse view rotation during a render, else identity
    int32_t mode = kWorldSolid;
    OSIString picturePath;
    OSIString exportName;
    float backdropDepth = -3000.0f;
    float backdropWidth = 1.0f;
    float backdropHeight = 1.0f;
    WorldSettings settings;

private:
    void ReleasePicture();

    WorldPicture* picture_ = nullptr;
    static inline World* sInstance = nullptr;
};
