// The Project record: id and flags chunks, the settings chunk of tagged values and the
// workspace-state chunk that carries the tool drawers, palettes and view-window records.
#include <cmath>

#include "scene/document/Project.h"
#include "scene/document/ProjectUiState.h"

namespace {
// One tagged value of the settings chunk: 1 int, 1 float or 3 floats.
struct SettingSlot {
    uint32_t subTag;
    int32_t count; // 32-bit words
    void* (*field)(Project*);
};

#define PROJECT_FIELD(member) [](Project* p) -> void* { return &p->member; }

// In writing order (0x50007 is written before 0x50006).
const SettingSlot kSettings[] = {
    {0x00010001, 1, PROJECT_FIELD(startTime)},
    {0x00010002, 1, PROJECT_FIELD(endTime)},
    {0x00010003, 1, PROJECT_FIELD(currentTime)},
    {0x00010004, 1, PROJECT_FIELD(timeLineZoom)},
    {0x00010005, 1, PROJECT_FIELD(timeLineScroll)},
    {0x00020002, 1, PROJECT_FIELD(outputWidth)},
    {0x00020003, 1, PROJECT_FIELD(outputHeight)},
    {0x00030001, 1, PROJECT_FIELD(outputKind)},
    {0x00010006, 1, PROJECT_FIELD(frameRate)},
    {0x00030004, 1, PROJECT_FIELD(pingPong)},
    {0x00020001, 1, PROJECT_FIELD(renderFlags)},
    {0x00040001, 1, PROJECT_FIELD(movieCodecIndex)},
    {0x00040002, 1, PROJECT_FIELD(movieQualityIndex)},
    {0x00050001, 1, PROJECT_FIELD(vector500)},
    {0x00050002, 3, PROJECT_FIELD(vectorColour501)},
    {0x00050003, 3, PROJECT_FIELD(vectorColour502)},
    {0x00050004, 3, PROJECT_FIELD(vectorColour503)},
    {0x00050005, 1, PROJECT_FIELD(vector504)},
    {0x00050007, 1, PROJECT_FIELD(vector506)},
    {0x00050006, 1, PROJECT_FIELD(vector505)},
    {0x00050008, 1, PROJECT_FIELD(vector507)},
    {0x00050009, 1, PROJECT_FIELD(vector508)},
};

#undef PROJECT_FIELD

constexpr OSIType kToolTag = "TOOL"_4cc;
constexpr OSIType kPaletteTag = "PLTE"_4cc;
constexpr OSIType kModelWindowTag = "MWIN"_4cc;
constexpr OSIType kCameraWindowTag = "CWIN"_4cc;
constexpr int32_t kPalettePlacementSize = 8;

int32_t ClampInt(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace

OSIErr Project::Write(OSIFile* f, int32_t* outSize, uint32_t mask) {
    return WriteRecord<Project>(this, f, outSize, mask,
                                {&Object::WriteIdChunk, &Object::WriteFlagsChunk,
                                 &Project::WriteSettingsChunk, &Project::WriteWorkspaceChunk});
}

OSIErr Project::Read(OSIFile* f, int32_t bodySize) {
    // Only the Project's own chunks are read; a name, colour, keyframe or child chunk is
    // skipped like any foreign chunk.
    const OSIErr err = ReadChunkList(f, bodySize, [&](uint32_t tag, int32_t n, bool* known) {
        *known = true;
        switch (tag) {
        case kChunkId:
            return ReadIdChunk(f, n);
        case kChunkFlags:
            return ReadFlagsChunk(f, n);
        case kProjectChunkSettings:
            return ReadSettingsChunk(f, n);
        case kProjectChunkWorkspace:
            return ReadWorkspaceChunk(f, n);
        default:
            *known = false;
            return kOSINoErr;
        }
    });
    if (err) return err;
    // An object that cannot be evaluated at the read time shows its last state.
    for (Object* o = RootList(); o; o = o->GetNextSibling())
        (void)o->SetTime(currentTime, 0xFFFFFFFF);
    return kOSINoErr;
}

OSIErr Project::WriteSettingsChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kProjectChunkSettings) || !ChunkSizeOrWrite(outSize, kProjectSettingsPayload))
        return kOSINoErr;
    if (OSIErr err = WriteChunkHeader(f, kProjectChunkSettings, kProjectSettingsPayload))
        return err;
    for (const SettingSlot& s : kSettings) {
        if (OSIErr err = WriteChunkHeader(f, s.subTag, 4 * s.count)) return err;
        if (OSIErr err = f->WriteLongs(s.field(this), s.count)) return err;
    }
    return kOSINoErr;
}

OSIErr Project::ReadSettingsChunk(OSIFile* f, int32_t size) {
    const OSIErr err = ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) {
        for (const SettingSlot& s : kSettings) {
            if (s.subTag != tag) continue;
            *known = true;
            if (n < 4 * s.count) return kChunkErrDamaged;
            return f->ReadLongs(s.field(this), s.count);
        }
        return kOSINoErr;
    });
    // What was read before a failure stays; the clamps keep it usable.
    ClampSettings();
    return err;
}

void Project::ClampSettings() {
    // Times that are not finite read as a new document's; the end stays after the start.
    if (!std::isfinite(startTime)) startTime = 0.0f;
    if (!std::isfinite(endTime)) endTime = 10.0f;
    if (!std::isfinite(currentTime)) currentTime = 0.0f;
    if (!(endTime >= startTime + 0.01f)) endTime = startTime + 0.01f;
    // The time line divides by its zoom and steps its ruler by it: keep the range it uses.
    if (timeLineZoom > kProjectMaxTimeLineZoom)
        timeLineZoom = kProjectMaxTimeLineZoom;
    else if (!(timeLineZoom >= kProjectMinTimeLineZoom))
        timeLineZoom = kProjectMinTimeLineZoom; // also NaN
    if (frameRate > 600.0f)
        frameRate = 600.0f;
    else if (!(frameRate >= 1.0f))
        frameRate = 1.0f; // also NaN
    // Sizes and indexes from a file are used to allocate and to index lists: keep them sane.
    outputWidth = ClampInt(outputWidth, 1, kProjectMaxOutputSide);
    outputHeight = ClampInt(outputHeight, 1, kProjectMaxOutputSide);
    movieCodecIndex = ClampInt(movieCodecIndex, 0, kProjectMaxCodecIndex);
    vector508 = ClampInt(vector508, 0, kProjectMaxGridDetail);
    renderFlags &= kProjectRenderFlagBits;
    const uint32_t n = renderFlags & 0x7, m = (renderFlags >> 3) & 0x7;
    if (m > n) renderFlags = (renderFlags & ~0x38u) | (n << 3);
}

OSIErr Project::WriteWorkspaceChunk(OSIFile* f, int32_t* outSize, uint32_t mask) {
    if (outSize) *outSize = 0;
    if (!(mask & kProjectChunkWorkspace)) return kOSINoErr;
    ProjectUiState* ui = GetProjectUiState();
    int32_t total = 0;
    if (ui) {
        if (OSIErr err = ui->WriteState(nullptr, &total)) return err;
    }
    if (outSize) {
        *outSize = total + kChunkHeaderSize;
        return kOSINoErr;
    }
    if (OSIErr err = WriteChunkHeader(f, kProjectChunkWorkspace, total)) return err;
    if (!ui) return kOSINoErr;
    const int32_t start = f->Position();
    if (OSIErr err = ui->WriteState(f, nullptr)) return err;
    // A contributor that writes other than it announced would break every later record.
    return f->Position() - start == total ? kOSINoErr : kChunkErrDamaged;
}

OSIErr Project::ReadWorkspaceChunk(OSIFile* f, int32_t size) {
    // Undo replay and document merges leave the user interface as it is; the chunk walk skips it.
    if (IsReread()) return kOSINoErr;
    ProjectUiState* ui = GetProjectUiState();
    if (ui) ui->DeleteWindowParams();
    return ReadChunkList(f, size, [&](uint32_t tag, int32_t n, bool* known) -> OSIErr {
        *known = true;
        if (!ui) return kOSINoErr; // skipped by its size
        OSIErr err = kOSINoErr;
        switch (tag) {
        case kToolTag: {
            if (n < 4) return kChunkErrDamaged;
            uint32_t id = 0;
            if ((err = f->ReadLong(&id))) return err;
            ui->ReadToolState(id, f, n - 4, &err);
            return err;
        }
        case kPaletteTag: {
            if (n < 4 + kPalettePlacementSize) return kChunkErrDamaged;
            uint32_t code = 0;
            if ((err = f->ReadLong(&code))) return err;
            ui->ReadPalettePlacement(code, f, &err);
            return err;
        }
        case kModelWindowTag:
            ui->ReadModelWindowParams(f, n, &err);
            return err;
        case kCameraWindowTag:
            ui->ReadCameraWindowParams(f, n, &err);
            return err;
        default:
            return kOSINoErr;
        }
    });
}
