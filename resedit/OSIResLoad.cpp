// Loading the edited folder into the store.
#include <memory>

#include "platform/windows/OSIFolders.h"
#include "resedit/OSIResWIND.h"

namespace {
// The id of "R<nnnn>.RES", or -1.
int32_t IdFromName(const std::string& name) {
    // Nine characters are the R, four digits and the four of ".RES". "R0128.RES" gives 128, while
    // "R128.RES" has only eight characters and is refused. The comparison is case-sensitive.
    if (name.size() != 9 || name[0] != 'R' || name.compare(5, 4, ".RES") != 0) return -1;
    int32_t id = 0;
    for (int i = 1; i < 5; ++i) {
        if (name[size_t(i)] < '0' || name[size_t(i)] > '9') return -1;
        id = id * 10 + (name[size_t(i)] - '0');
    }
    return id;
}

// Reads the whole file into the resource; anything short of exactly its bytes fails.
OSIErr ReadWhole(OSIResource& r, const std::string& path) {
    OSIFile file;
    if (OSIErr err = file.SetPath(path)) return err;
    if (OSIErr err = file.Open(0)) return err;
    OSIErr err = r.Read(file);
    if (err == kOSINoErr && file.Position() != file.Length()) err = kOSIErrOpen;
    (void)file.Close();
    return err;
}

// Collects the files with a fitting name first, then loads them one by one. A file that fails
// clears ok and is noted by type and id in UnloadedFiles, and the rest still load. The result of
// listing the folder is ignored, so a folder that cannot be listed does not count as a failure
// here.
template <class T>
void LoadType(OSIType type, const char* folder, std::vector<std::string>* failed, bool* ok) {
    std::vector<std::pair<int32_t, std::string>> files;
    std::vector<OSIFolderEntry> entries;
    const std::string path = OSIResFolder() + "/" + folder;
    (void)OSIListFolder(path, &entries);
    for (const OSIFolderEntry& e : entries) {
        const int32_t id = IdFromName(e.name);
        if (id >= 0 && OSIIsRegularFile(path + "/" + e.name))
            files.emplace_back(id, path + "/" + e.name);
    }
    for (const auto& [id, path] : files) {
        // Held by the pointer until the read has succeeded, so the continue below destroys a
        // half-read resource.
        std::unique_ptr<T> r(T::Create());
        if (ReadWhole(*r, path) != kOSINoErr) {
            *ok = false;
            if (failed) failed->push_back(path);
            OSIResource::UnloadedFiles().emplace_back(type, id);
            continue;
        }
        // The id comes from the file name, not from the contents, and id and fileID start out
        // equal.
        r->id = id;
        r->fileID = id;
        r->SyncLanguages();
        r.release(); // the store owns it
    }
}

// The index holds a count, then an id and a counted name for each picture; the images lie in files
// of their own. No index file means no pictures, which is not a failure.
void LoadPictures(std::vector<std::string>* failed, bool* ok) {
    OSIFile index;
    if (index.SetPath(OSIResource::IndexFilePath()) || !index.Exists()) return;
    if (index.Open(0) != kOSINoErr) {
        *ok = false;
        if (failed) failed->push_back(OSIResource::IndexFilePath());
        return;
    }
    int32_t n = 0;
    OSIErr err = index.ReadLong(&n);
    for (int32_t i = 0; err == kOSINoErr && i < n; ++i) {
        int32_t id = 0;
        OSIString name;
        if ((err = index.ReadLong(&id)) != kOSINoErr) break;
        if ((err = OSIReadCountedString(index, &name)) != kOSINoErr) break;
        // Made only after both id and name were read. It is kept when its image cannot be read,
        // and the failure shows only in ok and the failed list.
        auto* pict = new OSIResPICT;
        pict->id = id;
        pict->fileID = id;
        pict->name.text = name;
        OSIFile file;
        // The range test comes first, so an id outside 0 to kMaxID never gets as far as opening a
        // file.
        if (id < 0 || id > OSIResource::kMaxID ||
            file.SetPath(OSIResource::FilePath("PICT"_4cc, id)) || file.Open(0) ||
            OSIReadPict(file, int64_t(1) << 24, &pict->image) != kOSINoErr) {
            *ok = false;
            if (failed) failed->push_back(OSIResource::FilePath("PICT"_4cc, id));
        }
    }
    // Bytes left over after the last entry make the index count as damaged, though the pictures
    // already read stay.
    if (err == kOSINoErr && index.Position() != index.Length()) err = kOSIErrOpen;
    if (err != kOSINoErr) {
        *ok = false;
        if (failed) failed->push_back(OSIResource::IndexFilePath());
    }
    (void)index.Close();
}
} // namespace

bool OSIResource::LoadFolder(std::vector<std::string>* failed) {
    bool ok = true;
    UnloadedFiles().clear();
    // Languages come before the resources, because SyncLanguages fits their texts to the number of
    // languages. A failure here or below makes the result false but does not stop the loading.
    if (OSIResLoadLanguageList() != kOSINoErr) {
        ok = false;
        if (failed) failed->push_back(OSIResLanguageListPath());
    }
    LoadType<OSIResWIND>("WIND"_4cc, "WIND", failed, &ok);
    LoadType<OSIResSTRN>("STRN"_4cc, "STRN", failed, &ok);
    LoadPictures(failed, &ok);
    // Files arrive in listing order and pictures in index order, so sorting has to wait until all
    // are in.
    SortByID();
    return ok;
}
