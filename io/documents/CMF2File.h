// CMF 2.0 through the handlers: the export of an export list as a document file, and the merge
// of a document file's records into the open scene as one undo step.
#pragma once
#include <cstdint>

#include "platform/io/OSIFile.h"
#include "platform/types/OSITypes.h"

class Object;
class PlugInRecord;

// The built-in 3D exporter and importer ("Quelvaris 2.0 CMF") behind the plug-in entry
// signature: the start-up answers, EX3D and IM3D; any other selector does nothing.
int32_t CMF2ExportEntry(int32_t selector, int32_t size, void* block);
int32_t CMF2ImportEntry(int32_t selector, int32_t size, void* block);

// Every object from `first` along the linear export list prepared for a file beside
// `destination`, through the texture exporter or, without one, by copying the files they refer
// to; the first failure is returned.
[[nodiscard]] OSIErr PrepareObjectsForSave(const OSIFileSpec& destination, PlugInRecord* exporter,
                                           Object* first);
// The header and the record of `first` and of each object after it along the export siblings,
// with children along the export links; the stream is cut after the last record.
[[nodiscard]] OSIErr WriteCMF2Chunks(OSIFile* f, Object* first);
// Writes the export list from `first` as a CMF 2.0 file through a temporary file: a failure
// leaves the previous file as it was.
[[nodiscard]] OSIErr ExportCMF2File(const OSIFileSpec& file, Object* first);

// Merges the records of an open file, at its start, into the scene as one undo step;
// kPIErrContentRefused for a file with no record (nothing changes, no step); 1 for another
// header or with no document open (nothing changes), -39 for a record that runs past the end
// (found before it is read), 257 for a type the factory does not make. Records read before a
// failure stay and are in the step.
[[nodiscard]] OSIErr ReadCMF2Chunks(OSIFile* f);
// Opens the file for reading, merges it, closes it.
[[nodiscard]] OSIErr ReadCMF2File(OSIFile* f);
