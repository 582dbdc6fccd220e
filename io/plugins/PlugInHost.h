// The host side of the plug-in protocol: the callback handed to every handler in word 0 of its
// blocks, the setters built-in handlers answer the start-up queries with, the start-up query
// itself, and the file record a handler gets.
#pragma once
#include <cstdint>

#include "platform/io/OSIFile.h"
#include "platform/io/PlugInRecord.h"
#include "plugins/sdk/PIProtocol.h"

// The ten host services (beep, memory, object facts and element arrays of the current export,
// import nodes, object textures, images); any other selector answers 1.
int32_t PlugInHostCallback(int32_t selector, int32_t size, void* block);

// Start-up answers of built-in handlers, at their place in a PTYP, PNAM or FTYP block; the
// texts are cut at 255 characters.
void PlugInParamSetType(void* block, int32_t kind);
void PlugInParamSetName(void* block, const char* text);
void PlugInParamSetFileTypes(void* block, const char* text);
// The three start-up answers of a built-in handler; true when the selector was one of them.
bool PlugInAnswerStartUp(int32_t selector, void* block, int32_t kind, const char* name,
                         const char* types);

// Asks the record's entry PTYP, PNAM and FTYP, with kind 0 and empty texts preset, and stores
// the answers whatever the entry returns.
void QueryPlugIn(PlugInRecord* record);

// The handler's view of a file: its path as a counted string.
PIFile PlugInFileOf(const OSIFileSpec& file);
// The path a handler was given; 1 when it names nothing.
[[nodiscard]] OSIErr PlugInFileSpec(const PIFile* file, OSIFileSpec* out);
