// CMF 1.0 mesh files read from arbitrary bytes by the import handler's two passes (the undo step
// it then records is left out: it writes files). A file that reads gives one mesh tree whose
// every face corner is one of its own mesh's vertices.
#include <cstdint>

#include "fuzz/FuzzMeshes.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/mesh/Mesh.h"
#include "io/documents/CMF1File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        Mesh::RegisterType();
        return true;
    }();
    (void)registered;
    OSIFile file;
    (void)file.SetPath(FuzzWriteFile("mesh.cmf", data, size));
    if (file.Open(0) != kOSINoErr) return 0;
    Mesh* mesh = Mesh::Create(0, 0);
    if (!mesh) return 0;
    OSIErr err = ReadCMF1Chunks(&file, mesh);
    if (!err) err = ReadCMF1Hierarchy(&file, mesh);
    (void)file.Close();
    FuzzTrap(!err && !FuzzCornersAreOwn(mesh));
    Object::DeleteScene();
    return 0;
}
