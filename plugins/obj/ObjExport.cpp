/*
 * Writes the host's objects to an OBJ text file and their materials to a library file in step.
 * OnExport3D derives the library's path and passes both files through the frame to ExportFile,
 * which writes the two headers and then, object by object, saves the texture, chooses the material
 * and writes the geometry. The geometry order matters: faces name their corners by counting back
 * from the latest vertices, so an object's vertices, normals and texture coordinates must all be
 * out before its triangles. The first failure ends the export.
 */
#include "plugins/obj/ObjExport.h"

#include <cstring>
#include <initializer_list>

#include "plugins/sdk/PIEntry.h"
#include "plugins/sdk/PIHost.h"
#include "plugins/sdk/PIStrings.h"

namespace obj {
namespace {
constexpr uint32_t kFileType = uint32_t(PIFourCC("TEXT"));
constexpr int32_t kDecimals = 4;
constexpr const char* kHeader = "#Norvane, Inc. Quelvaris 2.0\n#Wavefront OBJ Exporter\n\n\n";
// Shared by the material "none" and the textured ones. It ends in a line feed, so map_Kd can
// follow directly.
constexpr const char* kMaterialBody = "Ns 100\nd 1.0\nillum 2\nKa 0.0 0.0 0.0\nKd 1.0 1.0 1.0\n"
                                      "Ks 1.0 1.0 1.0\n";

// Texts and reals in a row; 0 or the first failure.
int32_t SaveTexts(PIFileRef* f, std::initializer_list<const char*> texts) {
    for (const char* t : texts)
        if (int32_t err = PISaveTextCString(f, t)) return err;
    return 0;
}

// The head brings its own trailing space, as in "v "; the first flag puts further spaces only
// between values.
int32_t SaveReals(PIFileRef* f, const char* head, std::initializer_list<float> values) {
    int32_t err = PISaveTextCString(f, head);
    bool first = true;
    for (const float v : values) {
        if (!err && !first) err = PISaveTextCString(f, " ");
        if (!err) err = PISaveTextFloat(f, v, kDecimals);
        first = false;
    }
    if (!err) err = PISaveTextCString(f, "\n");
    return err;
}

// One element array of the object, written entry by entry and given back on every path; then
// the section's two closing line feeds.
template <class T, class Get, class Put>
int32_t WriteElements(PIHostCallback cb, PIFileRef* f, void* object, Get get, Put put) {
    int32_t count = 0;
    T* array = get(cb, object, &count);
    // A null array fails the whole export, so each object has to supply all four arrays written
    // here.
    if (!array) return 1;
    int32_t err = 0;
    for (int32_t i = 0; i < count && !err; ++i)
        err = put(array, i);
    (void)PIFreeObjectElement(cb, array);
    // The array has been given back by now, so a failed put can return without leaking it.
    return err ? err : PISaveTextCString(f, "\n\n");
}

// The mtllib line names the library by file name alone, so a reader looks for it beside the OBJ
// file.
int32_t SaveOBJHeader(PIFileRef* f, const PIFile* library) {
    PIString name{};
    PIGetFilename(&library->path, &name);
    int32_t err = SaveTexts(f, {kHeader, "mtllib "});
    if (!err) err = PISaveTextPIString(f, &name);
    if (!err) err = PISaveTextCString(f, "\n\n\n");
    return err;
}

// "none" is defined up front because WriteOBJUseMaterial refers to it for objects without a saved
// texture.
int32_t SaveMTLHeader(PIFileRef* f) {
    return SaveTexts(f, {kHeader, "newmtl none\n", kMaterialBody, "\n\n"});
}

// The material name of a texture file: its name without the extension.
PIString MaterialName(const PIString* texture) {
    // Works on a copy, since the caller still needs the full texture name for map_Kd. The usemtl
    // and newmtl lines both take their name from here, which keeps them matched.
    PIString cut = *texture, name{};
    PIRemoveFileExtension(&cut);
    PIGetFilename(&cut, &name);
    return name;
}

int32_t WriteOBJName(PIHostCallback cb, PIFileRef* f, void* object) {
    PIString name{};
    (void)PIObjectInfo_Name(cb, object, &name);
    int32_t err = PISaveTextCString(f, "g ");
    if (!err) err = PISaveTextPIString(f, &name);
    if (!err) err = PISaveTextCString(f, "\n\n");
    return err;
}

// A null texture means that none was saved for the object.
int32_t WriteOBJUseMaterial(PIFileRef* f, const PIString* texture) {
    if (!texture) return PISaveTextCString(f, "usemtl none\n\n");
    const PIString material = MaterialName(texture);
    int32_t err = PISaveTextCString(f, "usemtl ");
    if (!err) err = PISaveTextPIString(f, &material);
    if (!err) err = PISaveTextCString(f, "\n\n");
    return err;
}

// The material is named without the extension, but map_Kd keeps it because it has to name the real
// file: "wood.png" gives the material "wood" and the map "wood.png".
int32_t WriteMTLMaterial(PIFileRef* f, const PIString* texture) {
    const PIString material = MaterialName(texture);
    PIString file{};
    PIGetFilename(texture, &file);
    int32_t err = PISaveTextCString(f, "newmtl ");
    if (!err) err = PISaveTextPIString(f, &material);
    if (!err) err = SaveTexts(f, {"\n", kMaterialBody, "map_Kd "});
    if (!err) err = PISaveTextPIString(f, &file);
    if (!err) err = PISaveTextCString(f, "\n\n\n");
    return err;
}

// Negating z mirrors the object, which turns its triangles inside out; WriteOBJTriangles swaps two
// corners to make up for it. Change both or neither.
int32_t WriteOBJVertices(PIHostCallback cb, PIFileRef* f, void* object) {
    return WriteElements<PIVector3f>(cb, f, object, PIGetObjectElement_Coords,
                                     [&](PIVector3f* a, int32_t i) {
                                         return SaveReals(f, "v ", {a[i].x, a[i].y, -a[i].z});
                                     });
}

int32_t WriteOBJNormals(PIHostCallback cb, PIFileRef* f, void* object) {
    return WriteElements<PIVector3f>(cb, f, object, PIGetObjectElement_VNormals,
                                     [&](PIVector3f* a, int32_t i) {
                                         // Normals are mirrored just as the points are, so they
                                         // keep facing out of the mirrored surface.
                                         return SaveReals(f, "vn ", {a[i].x, a[i].y, -a[i].z});
                                     });
}

int32_t WriteOBJTextureUV(PIHostCallback cb, PIFileRef* f, void* object) {
    return WriteElements<PIVector2f>(cb, f, object, PIGetObjectElement_VUV,
                                     [&](PIVector2f* a, int32_t i) {
                                         return SaveReals(f, "vt ", {a[i].u, a[i].v});
                                     });
}

// One corner as r/r/r.
int32_t SaveCorner(PIFileRef* f, int32_t r) {
    // OBJ reads the three numbers as position, texture coordinate and normal. One number serves
    // for all because the host's arrays are per vertex and are written in the same order.
    int32_t err = 0;
    for (int k = 0; k < 3 && !err; ++k) {
        if (k) err = PISaveTextCString(f, "/");
        if (!err) err = PISaveTextInt(f, r);
    }
    return err;
}

int32_t WriteOBJTriangles(PIHostCallback cb, PIFileRef* f, void* object) {
    // Subtracting the vertex count turns a zero-based corner into a negative OBJ index, where -1
    // is the latest vertex. With 8 vertices, corner 0 becomes -8 and corner 7 becomes -1, so no
    // running base across objects is needed.
    const int32_t n = PIObjectInfo_NrOfVertices(cb, object);
    return WriteElements<int32_t>(cb, f, object, PIGetObjectElement_FIndexes,
                                  [&](int32_t* a, int32_t i) {
                                      // Each entry is four integers with the corners in the last
                                      // three. Corners 0, 1, 2 of an 8-vertex object are written
                                      // as -8, -6, -7, the swap that restores the winding after
                                      // the z flip.
                                      const int32_t* t = a + 4 * i;
                                      int32_t err = PISaveTextCString(f, "f ");
                                      if (!err) err = SaveCorner(f, t[1] - n);
                                      if (!err) err = PISaveTextCString(f, " ");
                                      if (!err) err = SaveCorner(f, t[3] - n);
                                      if (!err) err = PISaveTextCString(f, " ");
                                      if (!err) err = SaveCorner(f, t[2] - n);
                                      if (!err) err = PISaveTextCString(f, "\n");
                                      return err;
                                  });
}

// The frame hands its callback a single pointer, so the export block and the library's path travel
// together in this.
struct PairJob {
    PIExport3DParams* block;
    const PIFile* library;
};

int32_t ExportThrough(PIFileRef* file, PIFileRef* library, void* job) {
    const auto* j = static_cast<const PairJob*>(job);
    return ExportFile(j->block->callback, file, library, j->library, j->block);
}
} // namespace

int32_t LibraryPath(const PIFile* file, PIFile* library) {
    // Copies the path to the very start of library, so path must remain the first member of PIFile
    // for the next lines to edit the copied text.
    std::memcpy(library, &file->path, sizeof(PIString));
    PIRemoveFileExtension(&library->path);
    return PIAddFileExtension(&library->path, ".MTL");
}

int32_t ExportFile(PIHostCallback cb, PIFileRef* file, PIFileRef* library,
                   const PIFile* libraryPath, PIExport3DParams* block) {
    int32_t err = SaveOBJHeader(file, libraryPath);
    if (!err) err = SaveMTLHeader(library);
    for (void* o = block->object; o && !err; o = PIObjectInfo_NextLinearObject(cb, o)) {
        PIString texture{};
        int32_t saved = 0;
        // The texture is saved first because its outcome decides the material: saved selects
        // between "none" and a new library entry, and texture supplies the name for both files.
        err = PISaveObjectTexture(cb, o, &block->file->path, &texture, &saved, nullptr, nullptr);
        if (!err) err = WriteOBJName(cb, file, o);
        if (!err) err = WriteOBJUseMaterial(file, saved ? &texture : nullptr);
        if (!err && saved) err = WriteMTLMaterial(library, &texture);
        if (!err) err = WriteOBJVertices(cb, file, o);
        if (!err) err = WriteOBJNormals(cb, file, o);
        if (!err) err = WriteOBJTextureUV(cb, file, o);
        if (!err) err = WriteOBJTriangles(cb, file, o);
    }
    return err;
}

int32_t OnExport3D(int32_t, PIExport3DParams* block) {
    PIFile library{};
    // The library path is settled before the frame runs, so a name that is too long fails without
    // starting the export.
    if (!block->file || LibraryPath(block->file, &library) != 0) return 1;
    PairJob job{block, &library};
    return PIRunExporterPair(block->file, &library, kFileType, &job, ExportThrough);
}

} // namespace obj
