// File names between program text and the system's UTF-8: the conversion the plug-ins' door
// shares.
#include "platform/host/kernel/HostFileNames.h"

#include "plugins/sdk/PIFileNames.h"

std::string HostSystemName(std::string_view text) {
    return pinames::SystemName(text);
}

std::string HostProgramName(std::string_view bytes) {
    return pinames::ProgramName(bytes);
}
