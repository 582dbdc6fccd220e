/*
 * Writes a VRML 1.0 scene as text. ExportFile puts out the header line and the lights, then
 * follows the host's object list and has WriteObject write one Separator for each object. The node
 * writers open their own PITextOut on the same file, so the order of calls is the order in the
 * file. A nonzero code travels straight up and ends the export.
 */
#include "plugins/vrml/Vrml1Export.h"

#include "plugins/sdk/PIEntry.h"
#include "plugins/sdk/PIStrings.h"
#include "plugins/sdk/PITextOut.h"
#include "plugins/vrml/VrmlCommon.h"

namespace vrml1 {
namespace {

// The whole list's lights are asked for once, through its first object, and stand before all
// Separators, so they are not confined to one object.
int32_t WriteLights(PIExport3DParams* block, PIFileRef* file, void* first) {
    return vrml::WriteLightNodes(block->callback, file, first, vrml::Dialect::V1);
}

// Every line of a list but the last carries a comma.
const char* LineEnd(int32_t i, int32_t count) {
    return i + 1 < count ? ",\n" : "\n";
}

int32_t WriteCoords(PIHostCallback cb, PIFileRef* file, void* object) {
    return vrml::WriteList(cb, file, object, "\tCoordinate3 {\n\t\tpoint [\n", "\t\t]\n\t}\n",
                           PIGetObjectElement_Coords,
                           [](PITextOut& out, const PIVector3f* p, int32_t i, int32_t count) {
                               out << "\t\t\t";
                               // PutScaled ends without a separator, which leaves LineEnd free to
                               // add the comma or only the line break.
                               vrml::PutScaled(out, p[i]);
                               out << LineEnd(i, count);
                           });
}

int32_t WriteUVs(PIHostCallback cb, PIFileRef* file, void* object) {
    return vrml::WriteList(cb, file, object, "\tTextureCoordinate2 {\n\t\tpoint [\n",
                           "\t\t]\n\t}\n", PIGetObjectElement_VUV,
                           [](PITextOut& out, const PIVector2f* uv, int32_t i, int32_t count) {
                               out << "\t\t\t";
                               // Texture coordinates are written as the host gives them, without
                               // the 0.01 scale of positions.
                               out.Real(uv[i].u, 3) << " ";
                               out.Real(uv[i].v, 3) << LineEnd(i, count);
                           });
}

// The values are fixed: neither the host nor the object is asked, so all objects share one look
// apart from their texture.
int32_t WriteMaterial(PIHostCallback, PIFileRef* file, void*) {
    PITextOut out{file};
    out << "\tMaterial {\n"
        << "\t\tambientColor 0 0 0\n"
        << "\t\tdiffuseColor 1 1 1\n"
        << "\t\tspecularColor 1 1 1\n"
        << "\t\temissiveColor 0 0 0\n"
        << "\t\tshininess 0.2\n"
        << "\t\ttransparency 0\n"
        << "\t}\n";
    return out.Result();
}

int32_t WriteTexture(PIHostCallback, PIFileRef* file, void*, const PIFile& texture) {
    PIString name{};
    // Only what PIGetFilename takes from the saved path enters the scene, not the path itself.
    PIGetFilename(&texture.path, &name);
    PITextOut out{file};
    out << "\tTexture2 {\n"
        << "\t\tfilename \"" << name << "\" \n"
        << "\t\twrapS REPEAT\n"
        << "\t\twrapT REPEAT\n"
        << "\t}\n";
    return out.Result();
}

// Takes the place of WriteTexture when the host saved no texture, so a Separator has a Texture2
// node either way.
int32_t WriteNoTexture(PIHostCallback, PIFileRef* file, void*) {
    PITextOut out{file};
    out << "\tTexture2 {\n"
        << "\t\tfilename \"\"\n"
        << "\t}\n";
    return out.Result();
}

int32_t WriteFaces(PIHostCallback cb, PIFileRef* file, void* object) {
    return vrml::WriteList(cb, file, object, "\tIndexedFaceSet {\n\t\tcoordIndex\t[\n",
                           "\t\t]\n\t}\n", PIGetObjectElement_FIndexes,
                           [](PITextOut& out, const int32_t* words, int32_t i, int32_t count) {
                               // A face takes four words and the first is not written: face 2
                               // starts at word 8, and its corners are words 9, 10 and 11. The -1
                               // closes the polygon.
                               const int32_t* t = words + 4 * i;
                               out << "\t\t\t";
                               out.Int(t[1]) << ", ";
                               out.Int(t[2]) << ", ";
                               out.Int(t[3]) << ", -1" << LineEnd(i, count);
                           });
}

// In VRML 1.0 a shape uses the coordinates, material and texture in force when it is reached, so
// WriteFaces must come last. The Separator keeps these settings from passing on to the next
// object.
int32_t WriteObject(PIExport3DParams* block, PIFileRef* file, void* object) {
    const PIHostCallback cb = block->callback;
    PIFile texture{};
    int32_t saved = 0;
    // Runs before any text of the object, since saved decides both whether texture coordinates are
    // written and which Texture2 follows. A failure here leaves no Separator half open.
    if (int32_t err = PISaveObjectTexture(cb, object, &block->file->path, &texture.path, &saved,
                                          nullptr, nullptr))
        return err;
    PITextOut out{file};
    out << "Separator {\n";
    // The writers below use their own PITextOut and don't see this one's error, so it is checked
    // before they add to the file.
    if (out.err) return 1;
    if (int32_t err = WriteCoords(cb, file, object)) return err;
    if (saved)
        if (int32_t err = WriteUVs(cb, file, object)) return err;
    if (int32_t err = WriteMaterial(cb, file, object)) return err;
    if (int32_t err =
            saved ? WriteTexture(cb, file, object, texture) : WriteNoTexture(cb, file, object))
        return err;
    if (int32_t err = WriteFaces(cb, file, object)) return err;
    out << "}\n";
    return out.Result();
}
} // namespace

int32_t ExportFile(PIFileRef* file, PIExport3DParams* block) {
    PITextOut out{file};
    // Readers recognise the format by this line, so it must stay the first in the file.
    out << "#VRML V1.0 ascii\n\n"
        << "# VRML v1.0 object created by Talmore Quelvaris v1.0 .\n\n";
    if (out.err) return 1;
    if (int32_t err = WriteLights(block, file, block->object)) return err;
    // An empty list skips the loop and yields a file with the header alone.
    for (void* o = block->object; o; o = PIObjectInfo_NextLinearObject(block->callback, o))
        if (int32_t err = WriteObject(block, file, o)) return err;
    return 0;
}

int32_t OnExport3D(int32_t, PIExport3DParams* block) {
    return PIRunExporter3D<ExportFile>(vrml::kFileType, block);
}

} // namespace vrml1
