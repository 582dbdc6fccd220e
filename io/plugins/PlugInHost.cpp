// The host callback, the start-up query and the parameter-block setters.
#include "io/plugins/PlugInHost.h"

#include <algorithm>
#include <cstring>

#include "platform/app/OSIMain.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSIMemory.h"

namespace {
void SetText(void* block, const char* text) {
    PIString& out = static_cast<PINameParams*>(block)->text;
    const size_t n = std::min<size_t>(std::strlen(text), 255);
    out.length = uint8_t(n);
    std::memcpy(out.text, text, n);
}

int32_t HostMalloc(PIAllocParams* p) {
    if (p->size < 0) {
        p->pointer = nullptr;
        return 1;
    }
    p->pointer = OSIMemAlloc(uint32_t(p->size));
    return p->pointer ? 0 : 1;
}

int32_t HostNewImage(PINewImageParams* p) {
    OSIImage* image = OSIImage::Create(p->width, p->height);
    if (!image) return 1;
    p->image = image;
    p->pixels = image->GetPixels();
    p->stride = image->Stride();
    return 0;
}
} // namespace

int32_t PlugInHostCallback(int32_t selector, int32_t, void* block) {
    if (!block) return 1;
    switch (selector) {
    case kPIHostBeep:
        for (int32_t i = 0; i < static_cast<PIBeepParams*>(block)->count; ++i)
            OSIBeep();
        return 0;
    case kPIHostAlloc:
        return HostMalloc(static_cast<PIAllocParams*>(block));
    case kPIHostFree:
        OSIMemFree(static_cast<PIFreeParams*>(block)->pointer);
        return 0;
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

void PlugInParamSetFileTypes(void* block, const char* text) {
    SetText(block, text);
}

void QueryPlugIn(PlugInRecord* record) {
    if (!record->entry) return;
    // Answers are preset, so a handler that writes none leaves a defined record.
    PITypeParams type{PlugInHostCallback, 0};
    (void)record->entry(kPISelectorType, int32_t(sizeof type), &type);
    record->SetKind(uint32_t(type.kind));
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

PIFile PlugInFileOf(const OSIFileSpec& file) {
    PIFile out{};
    std::memcpy(&out.path, file.GetPath().Raw(), sizeof out.path);
    return out;
}

OSIErr PlugInFileSpec(const PIFile* file, OSIFileSpec* out) {
    if (!file) return kOSIErrOpen;
    OSIString path;
    path.SetBytes(file->path.text, file->path.length);
    return out->SetPath(path);
}
