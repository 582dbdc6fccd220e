// PlugInRecord: one registered file-type handler: its entry function, kind mask, name,
// extension list, the library it came from, and the link of the chain one registry query
// builds; and the registry itself, one list in registration order, which owns every record and,
// through it, every loaded library.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"
#include "plugins/sdk/PIProtocol.h"

class OSIFileSpec;

class PlugInRecord {
public:
    PlugInRecord() = default;
    // A built-in handler: empty name and list, kind 0 until the start-up query.
    explicit PlugInRecord(PIEntryProc entry) : entry(entry) {}
    PlugInRecord(const char* name, const char* extensions) : name(name), extensions(extensions) {}
    PlugInRecord(uint32_t kind, const char* name, const char* extensions)
        : kind(kind), name(name), extensions(extensions) {}
    // A handler of a plug-in library: loads the file as a library and finds its "PlugInEntry";
    // throws when either fails (the library is freed again). A library that the check before
    // loading finds damaged is named on stderr.
    explicit PlugInRecord(const OSIFileSpec& library);
    virtual ~PlugInRecord(); // frees the library of a library record
    PlugInRecord(const PlugInRecord&) = delete;
    PlugInRecord& operator=(const PlugInRecord&) = delete;

    // A built-in record registered after the others; null when it cannot be allocated.
    static PlugInRecord* Create(PIEntryProc entry);
    // A library record registered after the others; false (nothing registered, the library
    // freed) when the file is no plug-in library.
    static bool InitFromLibrary(const OSIFileSpec& path);

    void SetKind(uint32_t mask) { kind = mask; }
    void SetName(const OSIString& text) { name = text; }
    void SetExtensions(const OSIString& text) { extensions = text; }
    void GetName(OSIString* out) const { *out = name; }
    // The next token of the extension list: start from start 0, length 0; positions count from
    // 1. Two spaces in a row give an empty token. False after the last token.
    bool NextExtensionToken(int* start, int* length) const;
    // Appends '*' + token + ';' for every token of the extension list that begins with '.'.
    void AppendFilterPatterns(std::string* out) const;
    // The first '.'-token, or ".txt" when there is none.
    void GetDefaultExtension(OSIString* out) const;
    // True when the name ends with one of the '.'-tokens, ASCII letters compared without case.
    bool MatchesFileName(const OSIString& fileName) const;

    PlugInRecord* next = nullptr; // the registry's list, in registration order
    uint32_t kind = 0;            // the kinds the handler serves (kPlugIn... bits)
    OSIString name;
    OSIString extensions; // space-separated tokens; those beginning with '.' are extensions
    PIEntryProc entry = nullptr;
    uint8_t fromLibrary = 0;
    void* module = nullptr; // the loaded library, when fromLibrary
    PlugInRecord* queryNext = nullptr;
};

// Kind bits of the records.
constexpr uint32_t kPlugIn3DExport = 0x1;
constexpr uint32_t kPlugIn3DImport = 0x2;
constexpr uint32_t kPlugInImageExport = 0x4;
constexpr uint32_t kPlugInImageImport = 0x8;
constexpr uint32_t kPlugInGIFOpen = 0x40000;
constexpr uint32_t kPlugInFlashOpen = 0x100000;
constexpr uint32_t kPlugInMovieOpen = 0x400000;
constexpr uint32_t kPlugInMovieKinds = 0x540000; // movie, Flash and GIF open types
constexpr uint32_t kPlugInDocumentOpen = 0x40000000;
constexpr uint32_t kPlugInDocumentSave = 0x80000000;

// Appends a record to the registry, which owns it from then on.
void RegisterPlugIn(PlugInRecord* record);
// Chains, through queryNext and in registration order, every record whose kind shares a bit
// with the mask (-1: every record, kind 0 included); the first, or null. A new query replaces
// the previous chain.
PlugInRecord* PlugInsOfKind(uint32_t mask);
// Registers every plug-in library below "<program folder>/PlugIn/", walked in name order; files
// that are no plug-in library are skipped without a message, damaged libraries with one line
// on stderr each. 0.
[[nodiscard]] OSIErr ScanPlugInFolder();
// Empties the registry, deleting every record and freeing every library.
void UnloadPlugIns();
