// The backdrop picture of the World as the materials layer provides it: a shared, counted
// picture found by file name in the document's folder. The materials layer registers the
// services at start-up; without them a World keeps its picture path but shows no picture.
#pragma once
#include "platform/io/OSIFile.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"

class PlugInRecord;

class WorldPicture {
public:
    // Bilinear colour at (u, v) in 0..1, v mirrored (1 - v); three floats 0..1.
    virtual void SampleColour(float out[3], float u, float v) = 0;
    // Drops the World's reference.
    virtual void Release() = 0;
    // Loads the pixels, hands them to the exporter and frees them again.
    [[nodiscard]] virtual OSIErr ExportWithPlugIn(const OSIFileSpec& target,
                                                  PlugInRecord* exporter) = 0;

protected:
    ~WorldPicture() = default;
};

class WorldPictureServices {
public:
    virtual ~WorldPictureServices() = default;
    // The picture named by the path, looked up in the folder of the Project's document: an
    // empty path releases the slot; a name with no file there clears the path and releases
    // the slot (status 0); otherwise the slot holds the shared picture (one reference), or 257
    // when it cannot be loaded.
    [[nodiscard]] virtual OSIErr SetFromPath(WorldPicture** slot, OSIString* path) = 0;
};

void SetWorldPictureServices(WorldPictureServices* services);
WorldPictureServices* GetWorldPictureServices();
