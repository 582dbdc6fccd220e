// The one error reporter: a status becomes a beep and a short text on the desk's message
// line, taken from the error string list (STRN 1000) loaded at start-up; a failure on a file
// names the file and why, in the words of the file messages (STRN 1002).
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"

class OSIFileSpec;

// 0, or 257 when the list object cannot be made.
[[nodiscard]] OSIErr LoadErrorStrings();
[[nodiscard]] OSIErr FreeErrorStrings();
// Only the low 16 bits of the status count.
void ReportError(int32_t status);
// A beep and entry `entry` of the error strings on the message line.
void ReportErrorEntry(int32_t entry);
// A command refused because its undo step could not be kept: why, as memory (257), as more
// than a document can store (258), or as a journal that cannot be written (anything else).
void ReportUndoError(int32_t status);

// What a file that failed to open should have been, in the words of the open message.
enum class FileKind : int32_t { kDocument, kPicture, kMovie, kMaterial, kSwatches, kTask };
// What was being done with a file that failed.
enum class FileAction : int32_t { kOpen, kImport, kSave, kExport };
// The one way a failure on a file is said: a beep and, on the message line, the file and why,
// whatever the status. The reason comes from the status and from what stands at the path
// (nothing, or something that is not a regular file): for reading, damaged or of the wrong
// kind, too large or memory, unreadable, missing, not a regular file, nothing in it the
// importer reads (258), or more than a document can store (kPIErrTooLarge); for writing, not
// written, memory, not a regular file (left as it was), or more than the format or a document
// holds (258). A file read is named by its name, a file written by its path; either loses its
// start to an ellipsis when the sentence would not show whole. 0 does nothing.
void ReportFileError(FileAction action, int32_t status, const OSIFileSpec& file,
                     FileKind kind = FileKind::kDocument);
// The same for a file that could not be opened as the kind, and for a failed save.
void ReportOpenError(int32_t status, const OSIFileSpec& file, FileKind kind);
void ReportSaveError(int32_t status, const OSIFileSpec& file);
// After a command that succeeded: the line no longer shows a failure an earlier command
// reported (a progress or status text set directly stays).
void ClearMessageLine();
// Fits a failure naming a file, still on the line, to the room the bar now leaves it (a
// document opened beside a notice from the start takes room from it).
void RefitMessageLine();

// A file found damaged part-way through: what was made of the part before the damage.
enum class DamagedFile : int32_t {
    kTaskPlayed,        // a task file, played up to the damage
    kBrushSetPartly,    // a brush set, its brushes before the damage used, the file kept
    kBrushSetNoBrushes, // a brush set without a brush that reads, the file kept
};
// A beep and, on the message line, the file's path and what became of it.
void ReportDamagedFile(const OSIFileSpec& file, DamagedFile what);
