/*
 * Writes a VRML 2.0 scene as text. ExportFile puts out the header, the lights and an open Group,
 * has WriteObject add a Shape for each object that has geometry, and then closes the Group. The
 * small writers supply single fields of a Shape, so they fit only between the opening and closing
 * lines that WriteObject puts around them. All append to one file, and the first nonzero code ends
 * the export.
 */
#include "plugins/vrml/Vrml2Export.h"

#include "plugins/sdk/PIEntry.h"
#include "plugins/sdk/PIStrings.h"
#include "plugins/sdk/PITextOut.h"
#include "plugins/vrml/VrmlCommon.h"

namespace vrml2 {
namespace {

int32_t WriteLights(PIExport3DParams* block, PIFileRef* file, void* first) {
    PITextOut out{file};
    // VRML 2.0 viewers turn on a headlight by default; this line leaves the scene to the exported
    // lights.
    out << "NavigationInfo { headlight FALSE }\n";
    if (out.err) return 1;
    return vrml::WriteLightNodes(block->callback, file, first, vrml::Dialect::V2);
}

// A field of the Appearance node that WriteObject has opened. Its values are fixed, so the object
// is not asked.
int32_t WriteMaterial(PIHostCallback, PIFileRef* file, void*) {
    PITextOut out{file};
    out << "\t\t\t\tmaterial Material {\n"
        << "\t\t\t\t\tambientIntensity 0\n"
        << "\t\t\t\t\tdiffuseColor 1 1 1\n"
        << "\t\t\t\t\tshininess 1\n"
        << "\t\t\t\t\tspecularColor 1 1 1\n"
        << "\t\t\t\t\ttransparency 0\n"
        << "\t\t\t\t}\n";
    return out.Result();
}

// Expects the bare file name; WriteObject has already run the saved path through PIGetFilename.
int32_t WriteTexture(PIHostCallback, PIFileRef* file, void*, const PIString& name) {
    PITextOut out{file};
    out << "\t\t\t\ttexture ImageTexture {\n"
        << "\t\t\t\t\turl \"" << name << "\"\n"
        << "\t\t\t\t\trepeatS TRUE\n"
        << "\t\t\t\t\trepeatT TRUE\n"
        << "\t\t\t\t}\n";
    return out.Result();
}

int32_t WriteCoords(PIHostCallback cb, PIFileRef* file, void* object) {
    return vrml::WriteList(cb, file, object, "\t\t\t\tcoord Coordinate {\n\t\t\t\t\tpoint [\n",
                           "\t\t\t\t\t]\n\t\t\t\t}\n", PIGetObjectElement_Coords,
                           [](PITextOut& out, const PIVector3f* p, int32_t i, int32_t) {
                               out << "\t\t\t\t\t\t";
                               vrml::PutScaled(out, p[i]);
                               // VRML 2.0 reads commas as white space, so the last point may carry
                               // one too and the count is not needed.
                               out << ",\n";
                           });
}

// One colour per vertex, in the order of WriteCoords: with no colour index in the file, a reader
// picks colours through coordIndex.
int32_t WritePaint(PIHostCallback cb, PIFileRef* file, void* object) {
    return vrml::WriteList(cb, file, object, "\t\t\t\tcolor Color {\n\t\t\t\t\tcolor [\n",
                           "\t\t\t\t\t]\n\t\t\t\t}\n", PIGetObjectElement_VColor,
                           [](PITextOut& out, const uint8_t* c, int32_t i, int32_t) {
                               out << "\t\t\t\t\t\t";
                               for (int k = 0; k < 3; ++k) {
                                   // Three bytes make a colour, so vertex 2 starts at byte 6. The
                                   // factor is 1/255: 255 gives 1 and 128 about 0.502.
                                   out.Real(float(c[3 * i + k] * 0.00392156862745098), 3);
                                   out << (k < 2 ? " " : ",\n");
                               }
                           });
}

// Like the colours, these are looked up through coordIndex, so entry i must belong to vertex i.
int32_t WriteUVs(PIHostCallback cb, PIFileRef* file, void* object) {
    return vrml::WriteList(cb, file, object,
                           "\t\t\t\ttexCoord TextureCoordinate {\n\t\t\t\t\tpoint [\n",
                           "\t\t\t\t\t]\n\t\t\t\t}\n", PIGetObjectElement_VUV,
                           [](PITextOut& out, const PIVector2f* uv, int32_t i, int32_t) {
                               out << "\t\t\t\t\t\t";
                               out.Real(uv[i].u, 3) << " ";
                               out.Real(uv[i].v, 3) << ",\n";
                           });
}

int32_t WriteFaces(PIHostCallback cb, PIFileRef* file, void* object) {
    return vrml::WriteList(cb, file, object, "\t\t\t\tcoordIndex [\n", "\t\t\t\t]\n",
                           PIGetObjectElement_FIndexes,
                           [](PITextOut& out, const int32_t* words, int32_t i, int32_t) {
                               // Four words per face, the first left out: face 1 writes words 5, 6
                               // and 7, then -1 to close the polygon.
                               const int32_t* t = words + 4 * i;
                               out << "\t\t\t\t\t";
                               out.Int(t[1]) << " ";
                               out.Int(t[2]) << " ";
                               out.Int(t[3]) << " -1,\n";
                           });
}

int32_t WriteObject(PIExport3DParams* block, PIFileRef* file, void* object) {
    const PIHostCallback cb = block->callback;
    // Objects without geometry count as done, not as failed. The test comes first so that no
    // texture is saved for them and no empty Shape is written.
    if (PIObjectInfo_NrOfVertices(cb, object) <= 0 || PIObjectInfo_NrOfFaces(cb, object) <= 0)
        return 0;
    PIString path{};
    int32_t saved = 0;
    // Must precede the text: saved decides on the ImageTexture and on the texture coordinates,
    // which have to appear together or not at all.
    if (int32_t err =
            PISaveObjectTexture(cb, object, &block->file->path, &path, &saved, nullptr, nullptr))
        return err;
    PITextOut out{file};
    out << "\t\tShape {\n"
        << "\t\t\tappearance Appearance {\n";
    // The writers that follow hold their own PITextOut, so an error in this one has to be caught
    // before they run.
    if (out.err) return 1;
    if (int32_t err = WriteMaterial(cb, file, object)) return err;
    if (saved) {
        PIString name{};
        PIGetFilename(&path, &name);
        if (int32_t err = WriteTexture(cb, file, object, name)) return err;
    }
    // Closes the Appearance, with or without a texture in it, and opens the geometry that the next
    // writers fill.
    out << "\t\t\t}\n"
        << "\t\t\tgeometry IndexedFaceSet {\n";
    if (out.err) return 1;
    if (int32_t err = WriteCoords(cb, file, object)) return err;
    if (int32_t err = WritePaint(cb, file, object)) return err;
    if (saved)
        if (int32_t err = WriteUVs(cb, file, object)) return err;
    // Ties the colours to vertices rather than to whole faces, matching what WritePaint wrote.
    out << "\t\t\t\tcolorPerVertex TRUE\n";
    if (out.err) return 1;
    if (int32_t err = WriteFaces(cb, file, object)) return err;
    // The angle is in radians, just under a full turn. Two face normals are at most π apart, so
    // every edge is shaded smooth.
    out << "\t\t\t\tcreaseAngle 6.28\n"
        << "\t\t\t}\n"
        << "\t\t}\n";
    return out.Result();
}
} // namespace

int32_t ExportFile(PIFileRef* file, PIExport3DParams* block) {
    PITextOut out{file};
    out << "#VRML V2.0 utf8\n\n"
        << "# VRML v2.0 object created by Talmore Quelvaris v2.0.\n\n";
    if (out.err) return 1;
    // The lights stay outside the Group, at the top level: a directional light reaches only its
    // own parent's content, which here includes the whole Group.
    if (int32_t err = WriteLights(block, file, block->object)) return err;
    out << "Group {\n"
        << "\tchildren [\n";
    if (out.err) return 1;
    for (void* o = block->object; o; o = PIObjectInfo_NextLinearObject(block->callback, o))
        if (int32_t err = WriteObject(block, file, o)) return err;
    // Reached only when all objects went through; an earlier failure returns with the Group still
    // open and a nonzero code.
    out << "\t]\n"
        << "}\n";
    return out.Result();
}

int32_t OnExport3D(int32_t, PIExport3DParams* block) {
    return PIRunExporter3D<ExportFile>(vrml::kFileType, block);
}

} // namespace vrml2
