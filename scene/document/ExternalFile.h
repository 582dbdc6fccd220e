// Files that travel with a document (the pictures of textures and of the World's backdrop):
// each is named by a bare file name and lies in the folder of the document file. Names read
// from documents are reduced to that bare name before any path is made of them, and a copy
// made beside a document or an export being written never replaces another file.
#pragma once
#include "platform/io/OSIFile.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"

class PlugInRecord;

// The last element of a stored name, after its last '/' or '\'. False, with `base` emptied, for
// a name that gives no file name ("", ".", "..") or that is an absolute path.
bool ExternalBaseName(const OSIString& stored, OSIString* base);

// The file of a bare name in the folder of the current document; 1 without a document or for a
// name that is not bare.
[[nodiscard]] OSIErr ExternalFileInDocument(const OSIString& name, OSIFileSpec* file);

// Converts a picture into an exporter's format at a path.
class ExternalConverter {
public:
    [[nodiscard]] virtual OSIErr ConvertTo(const OSIFileSpec& target, PlugInRecord* exporter) = 0;

protected:
    ~ExternalConverter() = default;
};

// The name or path with its extension (from the last dot of its last path element) replaced by
// the exporter's default one. False, the name unchanged, when the result would pass 255 bytes
// or the last element holds no name.
bool ReplaceExtensionForExporter(OSIString* name, PlugInRecord* exporter);

// A path beside `beside` for a file of `name` that takes nothing from anyone: the name itself when
// no file has it, else "<stem>-<n><ext>". When `source` is given and a file of one of those
// names already holds its bytes, that one is chosen and *same is set. 1 when no name fits.
[[nodiscard]] OSIErr FreeFileInFolder(const OSIFileSpec& beside, const OSIString& name,
                                      const OSIFileSpec* source, OSIFileSpec* chosen, bool* same);

// Copies a file's whole contents to a new file: the source is opened first, the copy is
// written beside the target and renamed over it only when complete, so a failure leaves no
// file behind (and an existing target as it was).
[[nodiscard]] OSIErr CopyWholeFile(const OSIFileSpec& source, const OSIFileSpec& target);

// Before a document (no exporter) or an export is written to `destination`: the document's file
// `name` is copied (or converted by `converter`) beside it, under a name no other file has, or
// found there already with the same bytes. `exportName` gets the name of that file, or is
// left empty when nothing was written.
[[nodiscard]] OSIErr SaveExternalFile(const OSIString& name, const OSIFileSpec& destination,
                                      PlugInRecord* exporter, ExternalConverter* converter,
                                      OSIString* exportName);
