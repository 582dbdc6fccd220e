// The 3D import as the Import command runs it, over the OBJ, EPS and 3DS importers registered
// as at start-up: the file offered to them by its name, and the nodes of the one that succeeds
// built into meshes (polygons cut into triangles, outlines nested, holed and extruded, the
// object tree) and added to the scene with their undo step. The input names its own format:
// "%!" starts EPS, the main chunk's id 0x4D4D starts 3DS, anything else is OBJ. An import
// either succeeds with meshes whose every corner is one of their own vertices, or fails with
// one of its statuses and leaves the scene as it was.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzMeshes.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/mesh/Mesh.h"
#include "io/import/Import3D.h"
#include "io/plugins/PlugInHost.h"
#include "materials/shader/Shader.h"
#include "platform/io/OSIReplaceFile.h"
#include "plugins/3ds/TdsImport.h"
#include "plugins/eps/EPSImport.h"
#include "plugins/obj/ObjImport.h"

namespace {

using Importer = int32_t (*)(int32_t size, PIImport3DParams* block);

// A built-in record's entry for one importer, answering the start-up queries as its plug-in
// library does.
template <Importer import>
int32_t Entry(const char* name, const char* types, int32_t selector, int32_t size, void* block) {
    if (PlugInAnswerStartUp(selector, block, kPIKind3DImport, name, types)) return 0;
    if (selector == kPISelectorImport3D) return import(size, static_cast<PIImport3DParams*>(block));
    return 0;
}

int32_t ObjEntry(int32_t selector, int32_t size, void* block) {
    return Entry<obj::OnImport3D>("Wavefront OBJ", ".OBJ", selector, size, block);
}
int32_t EpsEntry(int32_t selector, int32_t size, void* block) {
    return Entry<eps::OnImport3D>("EPS", ".EPS .PS", selector, size, block);
}
int32_t TdsEntry(int32_t selector, int32_t size, void* block) {
    return Entry<tds::OnImport3D>("3DStudio 3DS", ".3DS", selector, size, block);
}

void SetUp() {
    FuzzScratchFolder(); // the program and user folders: no dialog template, the undo levels
    OSIReplaceFile::SetSyncForBenchmarks(false); // an undo level a run: no wait for the disk
    Mesh::RegisterType();
    Shader::RegisterType();
    for (PIEntryProc entry : {ObjEntry, EpsEntry, TdsEntry}) {
        PlugInRecord* record = PlugInRecord::Create(entry);
        if (!record) __builtin_trap();
        QueryPlugIn(record);
    }
}

const char* NameOf(const uint8_t* data, size_t size) {
    if (size >= 2 && std::memcmp(data, "%!", 2) == 0) return "in.eps";
    if (size >= 2 && data[0] == 0x4D && data[1] == 0x4D) return "in.3ds";
    return "in.obj";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool setUp = (SetUp(), true);
    (void)setUp;
    OSIFileSpec file;
    FuzzTrap(file.SetPath(FuzzWriteFile(NameOf(data, size), data, size)) != kOSINoErr);
    const OSIErr err = ImportWithPlugIns(file);
    FuzzTrap(err != kOSINoErr && err != kOSIErrOpen && err != kOSIErrMemory &&
             err != kPIErrContentRefused && err != kPIErrTooLarge);
    FuzzTrap(err != kOSINoErr && Object::RootList());
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
        FuzzTrap(!FuzzCornersAreOwn(o));
    Object::DeleteScene();
    return 0;
}
