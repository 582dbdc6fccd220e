// hulvet: the DXF exporter of one polyface mesh, as a plug-in library.
#include "plugins/dxf/DxfExport.h"
#include "plugins/sdk/PIEntry.h"

PI_EXPORT int32_t PlugInEntry(int32_t selector, int32_t size, void* block) {
    if (selector == kPISelectorType) return PIOnGetType(size, block, kPIKind3DExport);
    if (selector == kPISelectorName) return PIOnGetName(size, block, "DXF Polyline");
    if (selector == kPISelectorFileTypes) return PIOnGetSupportedFileType(size, block, ".DXF");
    if (selector == kPISelectorExport3D)
        return dxf::polyface::OnExport3D(size, static_cast<PIExport3DParams*>(block));
    return 0;
}
