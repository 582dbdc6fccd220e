// Project: the open document as a scene object ('PROJ'): its file, the modified flag, the time
// range and current time, the time line's view, and the image, movie and vector-movie output
// settings; its record carries those settings and the workspace state of the user interface.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/io/OSIFile.h"
#include "scene/object/Object.h"

// Chunk tags of the Project record (each also its mask bit).
constexpr uint32_t kProjectChunkSettings = 0x4;
constexpr uint32_t kProjectChunkWorkspace = 0x100000;
constexpr int32_t kProjectSettingsPayload = 288;

// Limits applied to settings read from a file.
constexpr int32_t kProjectMaxOutputSide = 16384;
// The vector trace's grid detail: the grid has (detail + 1) cells a pixel along each side and at
// most 32767 cells a side, so no larger detail can give a grid at any output size.
constexpr int32_t kProjectMaxGridDetail = 32766;
constexpr int32_t kProjectMaxCodecIndex = 255;
// The time line's zoom, pixels per second.
constexpr float kProjectMinTimeLineZoom = 1.25f;
constexpr float kProjectMaxTimeLineZoom = 160.0f;
constexpr uint32_t kProjectRenderFlagBits = 0x3FF;

class MovieExportSettings;

constexpr uint32_t kProjectFlags = 0x8C0;
constexpr uint32_t kProjectDefaultRenderFlags = 0xC2;

class Project : public Object {
public:
    // The one Project, made on first use; null when memory runs out.
    static Project* Get();
    // The Project when one exists; never makes one.
    static Project* Instance() { return sInstance; }
    static void RegisterType();

    Project();
    ~Project() override;

    // Stores the current time and evaluates every root object at it.
    void SetTime(float t);
    float GetTime() const { return currentTime; }

    MeshVertex* TransformToView(const OSIMatrix&) override { return nullptr; }
    [[nodiscard]] OSIErr PrepareRender(float, const OSIMatrix&, Camera*) override {
        return kOSINoErr;
    }
    void EndRender(float) override {}
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* outSize, uint32_t mask) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t bodySize) override;
    using Object::SetTime;

    [[nodiscard]] OSIErr WriteSettingsChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr ReadSettingsChunk(OSIFile* f, int32_t size);
    [[nodiscard]] OSIErr WriteWorkspaceChunk(OSIFile* f, int32_t* outSize, uint32_t mask);
    [[nodiscard]] OSIErr ReadWorkspaceChunk(OSIFile* f, int32_t size);

    int32_t documentModified = 0;
    OSIFileSpec documentFile;
    float startTime = 0.0f;
    float endTime = 10.0f;
    float currentTime = 0.0f;
    float timeLineZoom = 20.0f;
    int32_t timeLineScroll = 0;
    float frameRate = 10.0f;
    int32_t pingPong = 0;
    int32_t outputWidth = 640;
    int32_t outputHeight = 480;
    int32_t outputKind = 0;
    uint32_t renderFlags = kProjectDefaultRenderFlags;
    int32_t movieCodecIndex = 0;
    int32_t movieQualityIndex = 2;
    int32_t vector500 = 1;
    int32_t vector504 = 3;
    int32_t vector506 = 0;
    float vector505 = 0.5f;
    float vectorColour501[3] = {0.0f, 0.0f, 0.0f};
    float vectorColour502[3] = {0.3f, 0.3f, 0.3f};
    float vectorColour503[3] = {1.0f, 1.0f, 1.0f};
    float vector507 = 1.0f;
    int32_t vector508 = 1;
    int32_t renderCameraIndex = 0; // not stored
    OSIFile renderOutputFile;      // not stored
    // The movie output of a render; made with the Project, not stored.
    std::unique_ptr<MovieExportSettings> movieSettings;

private:
    // The clamps every read of the settings ends with.
    void ClampSettings();

    static inline Project* sInstance = nullptr;
};

// Sets the document-modified flag when a Project exists.
void SetDocumentModified();
