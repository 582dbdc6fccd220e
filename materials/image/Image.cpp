// The shared texture image: lookup by name, reference counts, the preview and render pictures
// and sampling.
#include "materials/image/Image.h"

#include "materials/image/ImageExportService.h"
#include "materials/image/ImageImportService.h"
#include "platform/image/OSIImage.h"
#include "platform/types/OSICreate.h"
#include "scene/document/ExternalFile.h"

// Keeps one Image per picture name and lets its users share it by reference count. FindOrLoad
// searches the scene's root list before reading a file, and each successful call must be matched
// by one Release. Loading keeps just a small preview; PrepareRender reads the full-size picture
// again by name, and EndRender drops it.
void RegisterWorldPictures(); // ImageFiles.cpp

namespace {
constexpr int32_t kPreviewSide = 64;

Object* MakeImage() {
    return Image::Create();
}

// The picture of a bare name in the document's folder, read by the image importers; or null.
std::unique_ptr<OSIImage> ReadDocumentPicture(const OSIString& name) {
    OSIFileSpec file;
    if (ExternalFileInDocument(name, &file) != kOSINoErr) return nullptr;
    return ImportImageThroughService(file);
}
} // namespace

Image* Image::Create() {
    return OSICreate<Image>();
}

// The name is still empty when the image joins the scene; Load fills it in once the picture has
// been read.
Image::Image() {
    type_ = "IMAG"_4cc;
    name.Clear();
    AddToScene();
}

Image::~Image() {
    delete preview_;
    delete render_;
}

Image* Image::FindOrLoad(const OSIString& fileName) {
    for (Object* o = RootList(); o; o = o->GetNextSibling()) {
        if (o->GetType() == "IMAG"_4cc && o->name == fileName) {
            auto* image = static_cast<Image*>(o);
            ++image->count_;
            return image;
        }
    }
    Image* image = Create();
    if (!image) return nullptr;
    // A failed load is deleted directly, since no reference has been handed out yet.
    if (image->Load(fileName) != kOSINoErr) {
        delete image;
        return nullptr;
    }
    image->count_ = 1;
    return image;
}

// Accepts null, so an element without a picture can call it unconditionally.
void Image::Release(Image* image) {
    if (image && --image->count_ < 1) delete image;
}

// The old preview and name are replaced after the new preview exists, so a failure leaves both as
// they were. The full-size picture is freed on return.
OSIErr Image::Load(const OSIString& fileName) {
    std::unique_ptr<OSIImage> picture = ReadDocumentPicture(fileName);
    if (!picture) return kOSIErrOpen;
    OSIImage* small = OSIImage::Create(kPreviewSide, kPreviewSide);
    if (!small) return kOSIErrMemory;
    OSIRect from, to;
    from.Set(0, 0, int16_t(picture->Width()), int16_t(picture->Height()));
    to.Set(0, 0, kPreviewSide, kPreviewSide);
    small->ShrinkFrom(*picture, from, to);
    name = fileName;
    delete preview_;
    preview_ = small;
    return kOSINoErr;
}

void Image::SampleColor(OSIFloatColor* colour, float u, float v) const {
    const OSIImage* picture = Picture();
    if (!picture) {
        *colour = {0.0f, 0.0f, 0.0f};
        return;
    }
    float rgb[3];
    // v runs upward while the picture is sampled from the other end, hence the flip.
    picture->SampleBilinear(u, 1.0f - v, rgb);
    *colour = {rgb[0], rgb[1], rgb[2]};
}

void Image::SampleColour(float out[3], float u, float v) {
    OSIFloatColor c;
    SampleColor(&c, u, v);
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
}

OSIErr Image::PrepareRender(float, const OSIMatrix&, Camera*) {
    // The previous picture goes first, so two full-size copies are not held at once; after a
    // failure render_ is null.
    delete render_;
    render_ = ReadDocumentPicture(name).release();
    return render_ ? kOSINoErr : kOSIErrMemory;
}

void Image::EndRender(float) {
    delete render_;
    render_ = nullptr;
}

// Borrows the render slot: a picture prepared earlier is replaced and then gone, so this must not
// run between a render's PrepareRender and EndRender.
OSIErr Image::ExportWithPlugIn(const OSIFileSpec& target, PlugInRecord* exporter) {
    if (OSIErr err = PrepareRender(0.0f, OSIMatrix(), nullptr)) return err;
    const OSIErr err = ExportImageWithPlugIn(target, *render_, exporter);
    EndRender(0.0f);
    return err;
}

void Image::RegisterType() {
    Object::RegisterType("IMAG"_4cc, MakeImage);
    RegisterWorldPictures();
}
