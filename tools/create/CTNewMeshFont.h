// The text mesh tool: a press opens the text dialog for the pressed work-plane point; its
// confirmation lays the text out on one line centred on that point, turns each glyph into an
// outline, extrudes it and enters the meshes (one for the text, one per character, the
// characters under the first, or five part meshes) as one undo step.
#pragma once
#include <cstdint>

#include "geometry/outline/GlyphWalk.h"
#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"
#include "platform/types/OSIVector.h"
#include "tools/create/CT.h"

class FontManDialog;
class GlyphOutline;
class Mesh;
class Object;
class Outline;
class OutlineExtrusion;
class TextOutlineFont;

class CTNewMeshFont : public CT {
public:
    static constexpr int32_t kPartMeshes = 5;

    CTNewMeshFont();
    int32_t MouseDown(ToolContext* context) override;

    // The dialog's confirmation: builds its text at the point the dialog was opened for.
    static void OnFontDialogDone(FontManDialog* dialog, void* tool);

    static void ConfigureExtrusion(OutlineExtrusion* extrusion, const FontManDialog& dialog);
    // The builders' `status`, when given, receives 257 when memory runs out and is left alone
    // otherwise; memory running out by throwing is left to the dialog's confirmation, which
    // then takes away what the text had put in the scene.
    // A new mesh outside the scene, or null; the outline is left for the caller to delete.
    static Mesh* ExtrudeChar(const FontManDialog& dialog, Outline* outline,
                             OSIErr* status = nullptr);
    // The front-face mesh in the scene with the other parts as its children, or null. A
    // character that does not extrude is passed over, unless memory ran out.
    static Mesh* BuildPartMeshes(const FontManDialog& dialog, TextOutlineFont* font,
                                 const OSIString& text, double penX, OSIErr* status = nullptr);
    [[nodiscard]] static OSIErr ExtrudeCharParts(const FontManDialog& dialog, Outline* outline,
                                                 Mesh* meshes[kPartMeshes]);
    // Names, centres, maps and links the mesh (deleted when it has no geometry).
    static void FinishPartMesh(Object* parent, Mesh* mesh, const OSIString& text, int32_t part);
    // Moves the object, its following siblings and all their descendants by the matrix.
    static void PlaceTree(Object* object, const OSIMatrix& matrix);
    // Deletes the object's following siblings, the last first, then the object.
    static void DeleteChain(Object* object);
    // 257 into `status` (when given) when err is 257.
    static void KeepMemoryFailure(OSIErr err, OSIErr* status);

    // Text outline conversion. The glyph at the pen on the base line as an outline (null: no
    // glyph, the pen not moved, or a failed conversion, the pen moved all the same).
    static Outline* CharOutline(TextOutlineFont* font, const TextChar& character, double* penX,
                                OSIErr* status = nullptr);
    // The glyph's contours, last first, as line and quadratic segments; null on failure.
    static Outline* GlyphToOutline(const GlyphOutline& glyph, OSIErr* status = nullptr);
    static OSIErr AddContour(const GlyphOutline& glyph, int32_t first, int32_t last,
                             Outline* outline);
    // The sum of the characters' advances.
    static double TextWidth(TextOutlineFont* font, const OSIString& text);

    // The point of the latest press.
    OSIVector3 clickPoint{};
};
