// CMF documents (format version 2.0): the header and the root records, and the commands that
// create, read, save and close the one open document.
#pragma once
#include <cstdint>

#include "platform/io/OSIFile.h"
#include "platform/types/OSITypes.h"

class PlugInRecord;

constexpr OSIType kDocumentHeaderTag = "HEAD"_4cc;
constexpr int32_t kDocumentHeaderSize = 8;
constexpr OSIType kDocumentFormat = "CMF "_4cc;
constexpr int32_t kDocumentVersion = 200;
constexpr OSIType kDocumentFileType = "CMF "_4cc;
constexpr int32_t kDocumentFileKind = 0x80;
// Bits of the default-scene preference.
constexpr uint32_t kNewSceneRadialLight = 0x1;
constexpr uint32_t kNewSceneParallelLight = 0x2;
constexpr uint32_t kNewSceneMesh = 0x4;
constexpr uint32_t kNewSceneDefault = 0x6;

[[nodiscard]] OSIErr WriteDocumentHeader(OSIFile* f);
// 1 as soon as a word differs from HEAD, 8, CMF , 200.
[[nodiscard]] OSIErr ReadDocumentHeader(OSIFile* f);

[[nodiscard]] OSIErr ResetProject(const OSIFileSpec& path);
[[nodiscard]] OSIErr CreateDefaultScene();
[[nodiscard]] OSIErr NewDocument();
// The open dialog, then ReadDocument of the chosen file, which goes to *chosen when given
// (left empty when the dialog was cancelled).
[[nodiscard]] OSIErr OpenDocumentDialog(OSIFileSpec* chosen = nullptr);
// Reads the document into a fresh scene; on any failure no scene is left.
[[nodiscard]] OSIErr ReadDocument(const OSIFileSpec& file);
// Writes the open document back to its file when it has changed, through a temporary file:
// a failed write leaves the old file as it was and the document changed, and is reported with
// the file's path. Written or unchanged, the shell is told the document was saved.
[[nodiscard]] OSIErr SaveDocument();
// SaveDocument without the report: the first save of a new document, whose caller reports.
[[nodiscard]] OSIErr SaveNewDocument();
[[nodiscard]] OSIErr SaveDocumentAs();
[[nodiscard]] OSIErr CloseDocument();

// The scene writer of "save as" and the exports: every object prepared for the destination,
// then the header and every root record written with the export links.
[[nodiscard]] OSIErr SaveSceneCMF2(const OSIFileSpec& file, PlugInRecord* exporter = nullptr);
// Writes the header and every root record (mask -1) to an open stream.
[[nodiscard]] OSIErr WriteDocumentBody(OSIFile* f);
// Reads root records up to `length` into the scene and evaluates them at the Project's time.
[[nodiscard]] OSIErr ReadDocumentBody(OSIFile* f, int32_t length);
