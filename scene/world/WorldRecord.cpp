// The World record (settings chunk with the backdrop picture's path, keys, children) and the
// copy of the backdrop picture that travels beside a document saved elsewhere.
#include "scene/document/ExternalFile.h"
#include "scene/world/World.h"
#include "scene/world/WorldPicture.h"

namespace {
// These tags are matched by value when the chunk is read back, so renumbering one would leave
// settings in existing documents unrecognised. The picture path takes a fixed 256 bytes, a length
// byte and room for 255 characters, however short the name is.
constexpr uint32_t kWorldSubMode = 0;
constexpr uint32_t kWorldSubPicture = 1;
constexpr uint32_t kWorldSubDepth = 2;
constexpr int32_t kPicturePathSize = 256;
} // namespace

OSIErr World::Write(OSIFile* f, int32_t* outSize, uint32_t mask) {
    return WriteRecord<World>(this, f, outSize, mask,
                              {&Object::WriteIdChunk, &Object::WriteFlagsChunk,
                               &Object::WriteNameChunk, &World::WriteSettingsChunk,
                               &Object::WriteKeyFrameChunks, &Object::WriteChildChunks});
}

// A caller that passes outSize gets zero when the mask leaves settings out. The payload size is
// written ahead of the sub-chunks, so the constant must equal their total: three headers plus 4, 4
// and 256 bytes. A new sub-chunk has to be added to it.
OSIErr World::WriteSettingsChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kWorldChunkSettings) || !ChunkSizeOrWrite(outSize, kWorldSettingsPayload))
        return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kWorldChunkSettings, kWorldSettingsPayload)) return err;
    if (OSIErr err = WriteChunkHeader(f, kWorldSubDepth, 4)) return err;
    if (OSIErr err = f->WriteFloat(backdropDepth)) return err;
    if (OSIErr err = WriteChunkHeader(f, kWorldSubMode, 4)) return err;
    if (OSIErr err = f->WriteLong(mode)) return err;
    if (OSIErr err = WriteChunkHeader(f, kWorldSubPicture, kPicturePathSize)) return err;
    // An export write stores the name PrepareSave left in exportName, so PrepareSave has to run
    // first; other writes keep the World's own path.
    return f->WriteStr255(IsExportWrite() ? exportName : picturePath);
}

OSIErr World::Read(OSIFile* f, int32_t bodySize) {
    bool keysCleared = false;
    const auto world = [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = tag == kWorldChunkSettings;
        if (*known) return ReadSettingsChunk(f, n);
        // The keys of the record replace the ones the World had; the base reads them.
        if (tag == kChunkKeyFrame && !keysCleared) {
            // Only the first key chunk clears the list. With three key chunks, the second and
            // third add to what the first brought, and a record without keys leaves the old ones
            // in place.
            ObjectKF::DeleteList(&keyFrames_);
            keysCleared = true;
        }
        return kOSINoErr;
    };
    return ReadBody(f, bodySize, world, kBaseChunksNoMaterial);
}

OSIErr World::ReadSettingsChunk(OSIFile* f, int32_t size) {
    return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = true;
        switch (tag) {
        case kWorldSubMode:
            if (n < 4) return kChunkErrDamaged;
            return f->ReadLong(&mode);
        case kWorldSubDepth:
            if (n < 4) return kChunkErrDamaged;
            return f->ReadLong(&backdropDepth);
        case kWorldSubPicture: {
            if (n < kPicturePathSize) return kChunkErrDamaged;
            OSIString path;
            // The path goes into a local first, so a failed read never reaches SetPicturePath.
            if (OSIErr err = f->ReadStr255(&path)) return err;
            return SetPicturePath(path);
        }
        default:
            *known = false;
            return kOSINoErr;
        }
    });
}

OSIErr World::PrepareSave(const OSIFileSpec& destination, PlugInRecord* exporter) {
    // Cleared before the early returns, so a name from a previous save cannot end up in this
    // document.
    exportName.Clear();
    if (!picture_) return kOSINoErr;
    OSIString fileName;
    if (!ExternalBaseName(picturePath, &fileName)) return kOSINoErr;
    // The picture's own pixels go to an exporter; a plain save copies its file.
    struct Converter : ExternalConverter {
        WorldPicture* picture;
        OSIErr ConvertTo(const OSIFileSpec& target, PlugInRecord* e) override {
            return picture->ExportWithPlugIn(target, e);
        }
    } converter;
    // The converter borrows the picture without taking a reference and lives on the stack, so it
    // serves only during the call below.
    converter.picture = picture_;
    return SaveExternalFile(fileName, destination, exporter, &converter, &exportName);
}
