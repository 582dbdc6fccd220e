// The host callback, the start-up query and the parameter-block setters.
#include "io/plugins/PlugInHost.h"

#include <algorithm>
#include <cstring>

#include "io/export/ExportList.h"
#include "io/import/ImportNodes.h"
#include "io/plugins/HostObjects.h"
#include "io/plugins/TextureExport.h"
#include "platform/app/OSIMain.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSIMemory.h"

namespace {
// The length has a byte of its own and no terminator is written, so readers must go by the length.
void SetText(void* block, const char* text) {
    PIString& out = static_cast<PINameParams*>(block)->text;
    const size_t n = std::min<size_t>(std::strlen(text), 255);
    out.length = uint8_t(n);
    std::memcpy(out.text, text, n);
}

// A null pointer and status 1 always come together, for a negative size as well as for a failed
// allocation.
int32_t HostMalloc(PIAllocParams* p) {
    // The size is signed and is cast to unsigned below: -1 would turn into a request for
    // 4294967295 bytes, so negative sizes are turned away first.
    if (p->size < 0) {
        p->pointer = nullptr;
        return 1;
    }
    // Plug-ins ask for their node arrays here: large ones fault in by huge pages.
    p->pointer = OSIMemAllocLarge(uint32_t(p->size));
    return p->pointer ? 0 : 1;
}

// A null handle answers nothing; a handle the current export did not give out is refused.
int32_t HostSaveObjectTexture(PISaveTextureParams* p) {
    // Cleared before any return, so a handler can tell "nothing to write" (status 0, saved 0) from
    // a written texture (status 0, saved 1).
    p->saved = 0;
    if (!p->object) return 0;
    Object* object = ExportedObjectOfHandle(p->object);
    if (!object || !p->path) return 1;
    OSIString path;
    // The path works both ways: it brings in the base file and, after a successful save, takes
    // back the path of the texture.
    path.SetBytes(p->path->text, p->path->length);
    OSIFileSpec base, texture;
    if (OSIErr err = base.SetPath(path)) return err;
    if (OSIErr err = SaveObjectTexture(object, base, &texture)) return err;
    // An emptied spec with status 0 means there was no exporter or no material, which is not an
    // error.
    if (!texture.IsValid()) return 0;
    const OSIString& written = texture.GetPath();
    p->path->length = uint8_t(written.Length());
    // Raw() starts with the length byte, so the characters begin one byte later.
    std::memcpy(p->path->text, written.Raw() + 1, size_t(written.Length()));
    p->saved = 1;
    p->width = p->height = GetTextureExportSize();
    return 0;
}

// Width and height go in as wishes and come back as the real size. A null handle returns before
// anything in the block is written.
int32_t HostRenderObjectTexture(PIRenderTextureParams* p) {
    if (!p->object) return 0;
    Object* object = ExportedObjectOfHandle(p->object);
    if (!object) return 1;
    return RenderObjectTexture(object, &p->width, &p->height, &p->pixels);
}

// The image is handed over as a raw pointer and nothing here keeps or deletes it. The pixel
// pointer leads into that image, so it is good only while the image lives.
int32_t HostNewImage(PINewImageParams* p) {
    OSIImage* image = OSIImage::Create(p->width, p->height);
    if (!image) return 1;
    p->image = image;
    p->pixels = image->GetPixels();
    p->stride = image->Stride();
    return 0;
}
} // namespace

// The selector alone decides which structure the block is read as; the size argument is not looked
// at, so a caller must pair the two correctly.
int32_t PlugInHostCallback(int32_t selector, int32_t, void* block) {
    if (!block) return 1;
    switch (selector) {
    case kPIHostBeep:
        // A count of zero or less makes no sound and still succeeds.
        for (int32_t i = 0; i < static_cast<PIBeepParams*>(block)->count; ++i)
            OSIBeep();
        return 0;
    case kPIHostAlloc:
        return HostMalloc(static_cast<PIAllocParams*>(block));
    case kPIHostFree:
        OSIMemFree(static_cast<PIFreeParams*>(block)->pointer);
        return 0;
    case kPIHostObjectInfo:
        return HostObjectInfo(static_cast<PIObjectInfoParams*>(block));
    case kPIHostGetElement:
        return HostGetObjectElement(static_cast<PIObjectElementParams*>(block));
    case kPIHostFreeElement:
        return HostFreeObjectElement(static_cast<PIObjectElementParams*>(block));
    case kPIHostNewObject:
        return HostNewObject(static_cast<PINewObjectParams*>(block));
    case kPIHostSaveTexture:
        return HostSaveObjectTexture(static_cast<PISaveTextureParams*>(block));
    case kPIHostRenderTexture:
        return HostRenderObjectTexture(static_cast<PIRenderTextureParams*>(block));
    case kPIHostNewImage:
        return HostNewImage(static_cast<PINewImageParams*>(block));
    }
    return 1;
}

void PlugInParamSetType(void* block, int32_t kind) {
    static_cast<PITypeParams*>(block)->kind = kind;
}

void PlugInParamSetName(void* block, const char* text) {
    SetText(block, text);
}

// A name and a file type list use the same block layout, so both setters share SetText.
void PlugInParamSetFileTypes(void* block, const char* text) {
    SetText(block, text);
}

// A record without an entry keeps whatever kind, name and extensions it had.
void QueryPlugIn(PlugInRecord* record) {
    if (!record->entry) return;
    // Answers are preset, so a handler that writes none leaves a defined record.
    PITypeParams type{PlugInHostCallback, 0};
    (void)record->entry(kPISelectorType, int32_t(sizeof type), &type);
    record->SetKind(uint32_t(type.kind));
    // The block is made anew in each round, so a handler that answers only the name query does not
    // leave its name behind as the file types.
    for (const int32_t selector : {kPISelectorName, kPISelectorFileTypes}) {
        PINameParams text{};
        text.callback = PlugInHostCallback;
        (void)record->entry(selector, int32_t(sizeof text), &text);
        OSIString answer;
        answer.SetBytes(text.text.text, text.text.length);
        if (selector == kPISelectorName)
            record->SetName(answer);
        else
            record->SetExtensions(answer);
    }
}

// False means the block was not touched and the selector is left for the calling handler to deal
// with.
bool PlugInAnswerStartUp(int32_t selector, void* block, int32_t kind, const char* name,
                         const char* types) {
    if (selector == kPISelectorType)
        PlugInParamSetType(block, kind);
    else if (selector == kPISelectorName)
        PlugInParamSetName(block, name);
    else if (selector == kPISelectorFileTypes)
        PlugInParamSetFileTypes(block, types);
    else
        return false;
    return true;
}

PIFile PlugInFileOf(const OSIFileSpec& file) {
    PIFile out{};
    // Copies the full size of the path field, length byte included, so the string's raw buffer
    // must be at least that large.
    std::memcpy(&out.path, file.GetPath().Raw(), sizeof out.path);
    return out;
}

// A null file is refused before the output is touched; otherwise the status is that of SetPath.
OSIErr PlugInFileSpec(const PIFile* file, OSIFileSpec* out) {
    if (!file) return kOSIErrOpen;
    OSIString path;
    path.SetBytes(file->path.text, file->path.length);
    return out->SetPath(path);
}
