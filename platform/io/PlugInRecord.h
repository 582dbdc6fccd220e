// PlugInRecord: one registered file-type handler as the file dialogs see it: its name, its
// extension list and the link of the chain one registry query builds. The plug-in registry makes
// the records and fills them; the dialogs only read them and relink the query chain.
#pragma once
#include <cstdint>

#include "platform/types/OSIString.h"

class PlugInRecord {
public:
    PlugInRecord() = default;
    PlugInRecord(const char* name, const char* extensions) : name(name), extensions(extensions) {}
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

    OSIString name;
    OSIString extensions; // space-separated tokens; those beginning with '.' are extensions
    PlugInRecord* queryNext = nullptr;
};
