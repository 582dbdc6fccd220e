/*
 * Keeps one shared pointer to the registered services, null until set.
 */
#include "app/tools/TaskPaletteServices.h"

namespace {
TaskPaletteServices* gServices = nullptr;
} // namespace

void SetTaskPaletteServices(TaskPaletteServices* services) {
    gServices = services;
}

TaskPaletteServices* GetTaskPaletteServices() {
    return gServices;
}
