// The owners' side of shared images: slots pointed at stored names, pictures chosen by the user
// and placed in the document's folder, missing files asked for, and the World's backdrop.
#include "materials/image/Image.h"
#include "platform/io/PlugInRecord.h"
#include "scene/document/DocumentShell.h"
#include "scene/document/ExternalFile.h"
#include "scene/document/Project.h"

namespace {
constexpr int16_t kTextureStrings = 121;

// True when the bare name's file is in the document's folder.
bool InDocument(const OSIString& name) {
    OSIFile file;
    return ExternalFileInDocument(name, &file) == kOSINoErr && file.Exists();
}

// The backdrop of the World is a shared image like the textures.
class WorldPictures : public WorldPictureServices {
public:
    OSIErr SetFromPath(WorldPicture** slot, OSIString* path) override {
        Image* image = dynamic_cast<Image*>(*slot);
        if (*slot && !image) (*slot)->Release();
        const OSIErr err = Image::SetFromPath(&image, path);
        *slot = image;
        return err;
    }
};
WorldPictures gWorldPictures;
} // namespace

void RegisterWorldPictures() {
    SetWorldPictureServices(&gWorldPictures);
}

OSIErr ChooseImageFile(OSIFileSpec* file, const OSIString* title) {
    OSIFile chosen;
    PlugInRecord* accepted = nullptr;
    if (chosen.OpenDialog(PlugInsOfKind(kPlugInImageImport), &accepted, title) != kOSINoErr)
        return kOSIErrOpen;
    return file->SetPath(chosen.GetPath());
}

OSIErr Image::PlaceInDocument(const OSIFileSpec& chosen, OSIString* placed) {
    OSIString wanted;
    chosen.GetName(&wanted);
    OSIFileSpec target;
    if (OSIErr err = ExternalFileInDocument(wanted, &target)) return err;
    if (target.GetPath() == chosen.GetPath()) {
        *placed = wanted; // chosen in the document's folder itself
        return kOSINoErr;
    }
    // Another file of that name is neither replaced nor taken for the chosen one.
    OSIFileSpec free;
    bool same = false;
    if (OSIErr err = FreeFileInFolder(target, wanted, &chosen, &free, &same)) return err;
    if (!same) {
        if (OSIErr err = CopyWholeFile(chosen, free)) return err;
    }
    free.GetName(placed);
    return kOSINoErr;
}

OSIErr Image::CopyFile(const OSIFileSpec& source, const OSIFileSpec& destination) {
    return CopyWholeFile(source, destination);
}

void Image::ReleaseAndClearPath(Image** slot, OSIString* fileName) {
    Release(*slot);
    *slot = nullptr;
    fileName->Clear();
}

void Image::LocateMissingFile(OSIString* fileName) {
    OSIString title;
    title.GetIndString(kTextureStrings, 0);
    title.ReplaceParam(0, *fileName);
    OSIFileSpec chosen;
    if (ChooseImageFile(&chosen, &title) != kOSINoErr) return;
    OSIString placed;
    if (OSIErr err = PlaceInDocument(chosen, &placed)) {
        DocumentReportError(err); // the stored name stays
        return;
    }
    *fileName = placed;
}

OSIErr Image::SetFromPath(Image** slot, OSIString* fileName) {
    OSIString base;
    const bool named = ExternalBaseName(*fileName, &base);
    *fileName = base;
    if (!named) {
        ReleaseAndClearPath(slot, fileName);
        return kOSINoErr;
    }
    if (!InDocument(*fileName) && Project::Instance()) LocateMissingFile(fileName);
    if (!InDocument(*fileName)) {
        ReleaseAndClearPath(slot, fileName); // no picture; not an error
        return kOSINoErr;
    }
    // Looked up before the old reference goes, so a slot that held this picture keeps it.
    Image* found = FindOrLoad(*fileName);
    Release(*slot);
    *slot = found;
    return found ? kOSINoErr : kOSIErrMemory;
}

void Image::PickFile(Image** slot, OSIString* fileName) {
    OSIFileSpec chosen;
    if (ChooseImageFile(&chosen, nullptr) != kOSINoErr) return;
    OSIString placed;
    if (OSIErr err = PlaceInDocument(chosen, &placed)) {
        DocumentReportError(err);
        return;
    }
    Image* found = FindOrLoad(placed);
    if (!found) return;
    *fileName = placed;
    Release(*slot);
    *slot = found;
}
