// Multi-language strings (one counted string per editor language) and the editor's language
// list with its current language.
#pragma once
#include <cstdint>
#include <string>

#include "platform/io/OSIFile.h"
#include "platform/types/OSIString.h"

// Counted string I/O: a length byte, then the characters.
[[nodiscard]] OSIErr OSIReadCountedString(OSIFile& file, OSIString* s);
[[nodiscard]] OSIErr OSIWriteCountedString(OSIFile& file, const OSIString& s);

class OSIStringNode {
public:
    static OSIStringNode* Create() { return new OSIStringNode; }
    // Links node (with whatever follows it) behind the last node from head; returns the head,
    // or node when head is null.
    static OSIStringNode* Append(OSIStringNode* head, OSIStringNode* node);

    OSIString text;
    OSIStringNode* next = nullptr;
};

class OSIResStringList {
public:
    // The one-byte count on disk carries at most this many strings.
    static constexpr int32_t kMaxStrings = 255;

    static OSIResStringList* Create() { return new OSIResStringList; }
    OSIResStringList() = default;
    ~OSIResStringList() { Clear(); }
    OSIResStringList(const OSIResStringList&) = delete;
    OSIResStringList& operator=(const OSIResStringList&) = delete;

    void Clear();
    OSIStringNode* NewString();
    void RemoveString(OSIStringNode* node);
    OSIStringNode* GetString(int32_t n) const;
    // A new last string holding language 0's text; false (nothing added) when the list is full.
    bool AddLanguage();
    void RemoveLanguage(int32_t n);
    void SyncLanguages();
    [[nodiscard]] OSIErr Read(OSIFile& file);
    [[nodiscard]] OSIErr Write(OSIFile& file) const;
    static OSIResStringList* Append(OSIResStringList* a, OSIResStringList* b);
    void CopyFrom(const OSIResStringList* source);
    int32_t Count() const { return count_; }

    OSIResStringList* next = nullptr;

private:
    int32_t count_ = 0;
    OSIStringNode* head_ = nullptr;
};

// The editor's languages: their names, one string per language.
extern OSIResStringList OSIResLanguageList;

int32_t OSIResGetLanguageCount();
OSIString OSIResGetLanguageName(int32_t n); // empty outside 0..count - 1
int32_t OSIResGetCurrentLanguage();
// Indexes outside the list make language 0 current.
void OSIResSetCurrentLanguage(int32_t n);
void OSIResSetCurrentLanguageName(const OSIString& name);

// The edited resource folder (by default the per-user resource folder); resources live in
// <folder>/<TYPE>/R<nnnn>.RES, the language list in <folder>/Resources.
void OSIResSetFolder(const std::string& folder);
const std::string& OSIResFolder();
std::string OSIResLanguageListPath();

// Writes the language list through a temporary file renamed over the old one.
[[nodiscard]] OSIErr OSIResSaveLanguageList();
// Replaces the language list with the file's (a missing file gives an empty list, status 0);
// a damaged file leaves the list empty and returns its status.
[[nodiscard]] OSIErr OSIResLoadLanguageList();
