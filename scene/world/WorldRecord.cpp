// The World record (settings chunk with the backdrop picture's path, keys, children) and the
// copy of the backdrop picture that travels beside a document saved elsewhere.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/io/OSIReplaceFile.h"
#include "scene/document/Project.h"
#include "scene/world/World.h"
#include "scene/world/WorldPicture.h"

namespace {
constexpr uint32_t kWorldSubMode = 0;
constexpr uint32_t kWorldSubPicture = 1;
constexpr uint32_t kWorldSubDepth = 2;
constexpr int32_t kPicturePathSize = 256;
constexpr int kMaxExportVariants = 999;

// Whole content of a file; false when it cannot be read.
bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes) {
    OSIFile f;
    if (f.SetPath(path) || f.Open(0)) return false;
    bytes->resize(size_t(f.Length()));
    const bool ok = bytes->empty() || f.Read(bytes->data(), f.Length()) == kOSINoErr;
    (void)f.Close(); // a reader has nothing to lose
    return ok;
}

// The target name itself, or "<stem>-<n><ext>" when a different file already has it; empty
// when the name cannot be made. `same` tells that the existing target holds the source's bytes.
std::string FreeTargetPath(const std::string& target, const std::vector<uint8_t>* source,
                           bool* same) {
    *same = false;
    const size_t slash = target.rfind('/');
    const size_t dot = target.rfind('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExt ? target.substr(0, dot) : target;
    const std::string ext = hasExt ? target.substr(dot) : "";
    for (int n = 0; n <= kMaxExportVariants; ++n) {
        const std::string path = n ? stem + "-" + std::to_string(n) + ext : target;
        if (path.size() > size_t(OSIString::kMax)) return {};
        OSIFile probe;
        if (probe.SetPath(path)) return {};
        if (!probe.Exists()) return path;
        std::vector<uint8_t> existing;
        if (source && ReadWhole(path, &existing) && existing == *source) {
            *same = true;
            return path;
        }
    }
    return {};
}
} // namespace

OSIErr World::Write(OSIFile* f, int32_t* outSize, uint32_t mask) {
    return WriteRecord<World>(this, f, outSize, mask,
                              {&Object::WriteIdChunk, &Object::WriteFlagsChunk,
                               &Object::WriteNameChunk, &World::WriteSettingsChunk,
                               &Object::WriteKeyFrameChunks, &Object::WriteChildChunks});
}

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
    return f->WriteStr255(IsExportWrite() ? exportName : picturePath);
}

OSIErr World::Read(OSIFile* f, int32_t bodySize) {
    bool keysCleared = false;
    const auto world = [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = tag == kWorldChunkSettings;
        if (*known) return ReadSettingsChunk(f, n);
        // The keys of the record replace the ones the World had; the base reads them.
        if (tag == kChunkKeyFrame && !keysCleared) {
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
    exportName.Clear();
    if (!picture_) return kOSINoErr;
    const Project* project = Project::Instance();
    if (!project) return kOSIErrOpen;
    OSIString fileName;
    {
        OSIFileSpec named;
        if (OSIErr err = named.SetPath(picturePath)) return err;
        named.GetName(&fileName);
    }
    OSIFileSpec source, target;
    if (OSIErr err = source.SetInSameFolder(project->documentFile, fileName)) return err;
    if (OSIErr err = target.SetInSameFolder(destination, fileName)) return err;
    if (exporter && GetWorldPictureServices())
        GetWorldPictureServices()->SetExtensionFromPlugIn(&target, exporter);
    OSIString targetName;
    if (!exporter && source.GetPath() == target.GetPath()) {
        target.GetName(&exportName); // saved into its own folder: the picture is already there
        return kOSINoErr;
    }

    // A file of the same name that holds something else is never taken for the picture: the
    // copy gets a free name instead.
    std::vector<uint8_t> bytes;
    if (!exporter && !ReadWhole(source.PathStd(), &bytes)) return kOSIErrOpen;
    bool same = false;
    const std::string path = FreeTargetPath(target.PathStd(), exporter ? nullptr : &bytes, &same);
    OSIFileSpec chosen;
    if (path.empty() || chosen.SetPath(path)) return kOSIErrOpen;
    chosen.GetName(&targetName);
    if (same) {
        exportName = targetName;
        return kOSINoErr;
    }
    OSIErr err = kOSINoErr;
    if (exporter) {
        err = picture_->ExportWithPlugIn(chosen, exporter);
    } else {
        // Written beside the target and renamed into place: a failed copy leaves no file.
        OSIReplaceFile out;
        err = out.Begin(chosen);
        if (!err) err = out.Stream().Write(bytes.data(), int32_t(bytes.size()));
        if (!err) err = out.Commit();
    }
    if (!err) exportName = targetName;
    return err;
}
