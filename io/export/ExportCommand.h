// The export command: the scene's objects marked, the export dialog, the export list, then the
// save dialog over the 3D exporters and the chosen exporter's EX3D.
#pragma once
#include "platform/types/OSITypes.h"

class OSIFileSpec;
class Object;
class PlugInRecord;

// Always 0: every failure is reported where it happens.
[[nodiscard]] OSIErr Export3DCommand();
// The save dialog over the 3D exporters, then the chosen one called on the list from `first`
// with the global mutex held; a failure is reported with the file's path and why, a success
// clears a failure message an earlier command left. 1 when the dialog was cancelled.
[[nodiscard]] OSIErr CallExporter(Object* first);
// The exporter's EX3D on the list from `first` into the file, with the global mutex held and
// the list's handles valid for the callback; its result.
[[nodiscard]] int32_t RunExporter(PlugInRecord* exporter, const OSIFileSpec& file, Object* first);
