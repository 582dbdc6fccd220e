// The World record (settings chunk with the backdrop picture's path, keys, children) and the
// copy of the backdrop picture that travels beside a document saved elsewhere.
#include <algorithm>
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

// True when both files can be read and hold the same bytes; compared in blocks.
bool SameContent(const std::string& a, const std::string& b) {
    OSIFile fa, fb;
    if (fa.SetPath(a) || fa.Open(0) || fb.SetPath(b) || fb.Open(0)) return false;
    if (fa.Length() != fb.Length()) return false;
    constexpr int32_t kBlock = 65536;
    std::vector<uint8_t> ba(static_cast<size_t>(kBlock)), bb(static_cast<size_t>(kBlock));
    for (int32_t at = 0; at < fa.Length(); at += kBlock) {
        const int32_t n = std::min(kBlock, fa.Length() - at);
        if (fa.Read(ba.data(), n) || fb.Read(bb.data(), n)) return false;
        if (!std::equal(ba.begin(), ba.begin() + n, bb.begin())) return false;
    }
    return true;
}

// The target name itself, or "<stem>-<n><ext>" when a different file already has it; empty
// when the name cannot be made. `same` tells that the existing target holds the bytes of
// `source` (no source: never the same).
std::string FreeTargetPath(const std::string& target, const std::string* source, bool* same) {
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
        if (source && SameContent(*source, path)) {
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
    // copy gets a free name instead. The picture is copied in blocks, whatever its size.
    OSIFile in;
    if (!exporter && (in.SetPath(source.GetPath()) || in.Open(0))) return kOSIErrOpen;
    const std::string sourcePath = source.PathStd();
    bool same = false;
    const std::string path =
        FreeTargetPath(target.PathStd(), exporter ? nullptr : &sourcePath, &same);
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
        if (!err) err = out.Stream().CopyRestFrom(in);
        if (!err) err = out.Commit();
    }
    if (!err) exportName = targetName;
    return err;
}
