// Image: a picture file that the scene uses as a texture ('IMAG'), loaded once and shared by
// every owner that shows it (texture elements and the World's backdrop), found in the root list
// by its bare file name and counted; the last owner that lets go deletes it. It keeps a 64 x 64
// preview for interactive use and reads the full picture again for every rendered frame.
#pragma once
#include <cstdint>

#include "platform/types/OSIFloatColor.h"
#include "scene/object/Object.h"
#include "scene/world/WorldPicture.h"

class OSIImage;

class Image : public Object, public WorldPicture {
public:
    // Null when memory runs short; never throws.
    static Image* Create();
    // Joins 'IMAG' to the object factory and serves the World's backdrop picture.
    static void RegisterType();

    Image(); // on the root list, no name, no pictures, count 0
    ~Image() override;

    // ---- The owners' interface; a slot holds one counted reference or null ----
    // The shared Image of a bare file name, with one more reference for the caller; null when
    // the file cannot be loaded.
    static Image* FindOrLoad(const OSIString& name);
    static void Release(Image* image);
    // Points a slot at the picture of a name read from a document. The name is first reduced
    // to a bare file name (a name that gives none empties it); a missing file is asked for.
    // 0 also when the owner ends up without a picture; 257 when the file exists but cannot be
    // loaded.
    [[nodiscard]] static OSIErr SetFromPath(Image** slot, OSIString* name);
    // Lets the user choose a picture; it is placed in the document's folder and the slot and
    // name point at it. A cancelled or unusable choice changes nothing.
    static void PickFile(Image** slot, OSIString* name);
    static void ReleaseAndClearPath(Image** slot, OSIString* name);
    // Asks the user for a missing texture; the name changes only when the chosen file is in
    // the document's folder afterwards.
    static void LocateMissingFile(OSIString* name);
    // Puts a file the user chose into the document's folder: under its own name, or, when
    // another file there has that name, under a free one; a file there with the same bytes is
    // taken as it is. `placed` gets the bare name.
    [[nodiscard]] static OSIErr PlaceInDocument(const OSIFileSpec& chosen, OSIString* placed);
    // The file's whole contents copied to a new file (see CopyWholeFile).
    [[nodiscard]] static OSIErr CopyFile(const OSIFileSpec& source, const OSIFileSpec& destination);

    // ---- The picture ----
    // 0 loaded, 1 not readable, 257 no memory.
    [[nodiscard]] OSIErr Load(const OSIString& name);
    // Bilinear colour at (u, v): the top row at v = 1, edges continue; black without a picture.
    void SampleColor(OSIFloatColor* colour, float u, float v) const;
    // The render picture while a frame renders, else the preview; may be null.
    const OSIImage* Picture() const { return render_ ? render_ : preview_; }
    const OSIImage* Preview() const { return preview_; }
    int32_t Count() const { return count_; }
    // One more owner shares this Image (a copied slot).
    void TakeReference() { ++count_; }

    // ---- Object interface ----
    MeshVertex* TransformToView(const OSIMatrix&) override { return nullptr; }
    // Reads the full-size picture again; 257 when it cannot be.
    [[nodiscard]] OSIErr PrepareRender(float time, const OSIMatrix& view, Camera* camera) override;
    void EndRender(float time) override; // frees it

    // ---- The World's backdrop ----
    void SampleColour(float out[3], float u, float v) override;
    void Release() override { Release(this); }
    [[nodiscard]] OSIErr ExportWithPlugIn(const OSIFileSpec& target,
                                          PlugInRecord* exporter) override;

private:
    int32_t count_ = 0;
    OSIImage* preview_ = nullptr;
    OSIImage* render_ = nullptr;
};

// The open dialog over the image importers; 0 with the chosen path, 1 when the user cancels.
[[nodiscard]] OSIErr ChooseImageFile(OSIFileSpec* file, const OSIString* title);
