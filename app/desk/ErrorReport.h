// The one error reporter: a status becomes a beep and a short text on the desk's message
// line, taken from the error string list (STRN 1000) loaded at start-up.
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

// What a file that failed to open should have been, in the words of the open message.
enum class FileKind : int32_t { kDocument, kPicture, kMovie, kMaterial };
// A file that could not be opened: a beep and, on the message line, the file's name and why
// (damaged or not of the kind, too large, unreadable, missing), whatever the status. 0 does
// nothing.
void ReportOpenError(int32_t status, const OSIFileSpec& file, FileKind kind);
// A save that failed: a beep and, on the message line, that saving failed and the path it
// was writing. 0 does nothing.
void ReportSaveError(int32_t status, const OSIFileSpec& file);
// A save that succeeded: the line no longer says anything about an earlier failure.
void ClearMessageLine();

// A file found damaged part-way through: what was made of the part before the damage.
enum class DamagedFile : int32_t {
    kTaskPlayed,        // a task file, played up to the damage
    kBrushSetPartly,    // a brush set, its brushes before the damage used, the file kept
    kBrushSetNoBrushes, // a brush set without a brush that reads, the file kept
};
// A beep and, on the message line, the file's path and what became of it.
void ReportDamagedFile(const OSIFileSpec& file, DamagedFile what);
