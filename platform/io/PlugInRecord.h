// PlugInRecord: one registered file-type handler: its kind mask, name, extension list and the
// link of the chain one registry query builds; and the registry itself, one list in
// registration order. The plug-in host makes the records and fills them; the dialogs and the
// commands only read them and relink the query chain.
#pragma once
#include <cstdint>

#include "platform/types/OSIString.h"

class PlugInRecord {
public:
    PlugInRecord() = default;
    PlugInRecord(const char* name, const char* extensions) : name(name), extensions(extensions) {}
    PlugInRecord(uint32_t kind, const char* name, const char* extensions)
        : kind(kind), name(name), extensions(extensions) {}
    virtual ~PlugInRecord() = default;

    void GetName(OSIString* out) const { *out = name; }
    // Appends '*' + token + ';' for every token of the extension list that begins with '.',
    // without a terminator, and advances the offset. Writes nothing past `capacity`: a list that
    // would not fit is left out whole (the offset stays) and the answer is false.
    bool AppendFilterPatterns(char* buffer, int32_t capacity, int32_t* offset) const;
    // The first '.'-token, or ".txt" when there is none.
    void GetDefaultExtension(OSIString* out) const;
    // True when the name ends with one of the '.'-tokens, ASCII letters compared without case.
    bool MatchesFileName(const OSIString& fileName) const;

    uint32_t kind = 0; // the kinds the handler serves (kPlugIn... bits)
    OSIString name;
    OSIString extensions; // space-separated tokens; those beginning with '.' are extensions
    PlugInRecord* queryNext = nullptr;
    PlugInRecord* next = nullptr; // the registry's list, in registration order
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
// Empties the registry, deleting every record.
void UnloadPlugIns();
