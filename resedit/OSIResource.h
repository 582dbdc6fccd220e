// The resource editor's store: one list of editable resources of every type, each written to
// <folder>/<TYPE>/R<nnnn>.RES of the edited folder.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/OSIImage.h"
#include "platform/io/OSIFile.h"
#include "resedit/OSIResStringList.h"

class OSIResource {
public:
    // Ids that have a file name of their own.
    static constexpr int32_t kMaxID = 9999;

    OSIResource();          // linked at the head of the store
    virtual ~OSIResource(); // unlinks
    OSIResource(const OSIResource&) = delete;
    OSIResource& operator=(const OSIResource&) = delete;

    virtual OSIErr Read(OSIFile&) { return kOSINoErr; }
    virtual OSIErr Write(OSIFile&) { return kOSINoErr; }
    virtual void SyncLanguages() {}
    virtual void AddLanguage() {}
    virtual void RemoveLanguage(int32_t) {}

    static OSIResource* First(OSIType type);
    OSIResource* Next(OSIType type) const;
    static int32_t Count(OSIType type);
    static OSIResource* Find(OSIType type, int32_t id);
    static OSIResource* FindByIndex(OSIType type, int32_t index);
    // One more than the largest id of 0 and above of the type (files that did not load keep
    // their ids taken); 0 when there is none.
    static int32_t NextFreeID(OSIType type);
    // The id for a new resource of the type, or -1 when it would have no file name.
    static int32_t NewResourceID(OSIType type);

    static void SortByID();
    // Renumbers; the file moves to the new id's name at the next SaveAll.
    static OSIErr SetID(OSIResource* r, int32_t id);
    // Removes the resource's file at once, then the resource.
    static OSIErr Delete(OSIResource* r);
    static void DeleteAll();

    // Writes the resource when it is dirty and not a picture.
    OSIErr Save();
    // Saves every resource, removes the files of renumbered ones, writes the picture index and
    // the language list; true when all of it was written, else the names of what was not are
    // in *failed.
    static bool SaveAll(std::vector<std::string>* failed = nullptr);
    static OSIErr WriteIndexFile();
    static std::string IndexFilePath();
    static std::string FilePath(OSIType type, int32_t id);

    // Loads the edited folder: the language list, every WIND and STRN file, then the pictures
    // named in the index. Files that do not load are named in *failed and stay untouched.
    static bool LoadFolder(std::vector<std::string>* failed = nullptr);
    // Type and id of the files that did not load: no new resource takes their ids.
    static std::vector<std::pair<OSIType, int32_t>>& UnloadedFiles();

    OSIStringNode name;
    OSIType type = 0;
    int32_t id = 0;
    int32_t dirty = 0;
    OSIResource* next = nullptr;
    // The id whose file holds this resource on disk; -1 when none does.
    int32_t fileID = -1;
};

class OSIResPICT : public OSIResource {
public:
    OSIResPICT();
    std::unique_ptr<OSIImage> image;
};
