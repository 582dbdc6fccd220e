/*
 * Builds extruded text from the font dialog's settings and enters it into the scene as one
 * recorded run of objects. OnFontDialogDone drives the work: BuildText opens the font and chooses
 * between one mesh per character, joined or grouped, and five meshes split by part; PlaceTree then
 * moves the result to the dialog's anchor. Glyphs are laid out along a pen position that
 * CharOutline advances, starting half the text's width to the left. New objects are expected
 * behind the existing roots, and both placing and cleaning up rely on that order.
 */
#include "tools/create/CTNewMeshFont.h"

#include <memory>

#include "geometry/mesh/Mesh.h"
#include "geometry/mesh/MeshHelpers.h"
#include "geometry/mesh/ObjectDuplication.h"
#include "geometry/mesh/TextureMapping.h"
#include "geometry/outline/FontManDialog.h"
#include "geometry/outline/Outline.h"
#include "geometry/outline/OutlineExtrusion.h"
#include "geometry/outline/TextOutlineFont.h"
#include "app/desk/ErrorReport.h"
#include "scene/object/MeshRecords.h"
#include "tools/create/CTNewObjects.h"

namespace {

bool HasGeometry(const Object* o) {
    return o->vertices && o->faces;
}

// A character is one or two bytes long; ch.length decides whether the second byte counts.
OSIString CharName(const TextChar& ch) {
    const uint8_t bytes[2] = {ch.first, ch.second};
    OSIString s;
    s.SetBytes(bytes, ch.length);
    return s;
}

// The characters of the text one object each (grouping 1), under the first (2), or all in one
// mesh (0, and any other value). Null when nothing was made or a character failed (then
// nothing of the text is left, and 257 in `status` when memory ran out).
Object* BuildCharMeshes(const FontManDialog& dialog, TextOutlineFont* font, const OSIString& text,
                        double penX, OSIErr* status) {
    Object* head = nullptr;
    // Text positions start at 1; NextTextChar moves the index on and ends the loop by returning
    // false.
    int32_t index = 1;
    for (TextChar ch; NextTextChar(text, &index, &ch);) {
        std::unique_ptr<Mesh> mesh;
        if (std::unique_ptr<Outline> outline{CTNewMeshFont::CharOutline(font, ch, &penX, status)})
            mesh.reset(CTNewMeshFont::ExtrudeChar(dialog, outline.get(), status));
        // One character without an outline or a mesh abandons the whole text, unlike
        // BuildPartMeshes, which skips it. The characters already in the scene are taken out again
        // through head.
        if (!mesh) {
            CTNewMeshFont::DeleteChain(head);
            return nullptr;
        }
        // The empty mesh is freed by its unique_ptr, while the pen position CharOutline left in
        // penX carries over to the next character.
        if (!HasGeometry(mesh.get())) continue; // a blank
        const int32_t mode = dialog.GetGroupingMode();
        // In these two modes each character is centred on its own box. In the joined mode the
        // vertices keep their pen positions, which is what sets the letters side by side in one
        // mesh.
        if (mode == 1 || mode == 2) {
            mesh->name = CharName(ch);
            MeshCenterOnBounds(mesh.get());
            if (!head) {
                mesh->AddToScene();
                head = mesh.release();
            } else if (mode == 1) {
                mesh.release()->AddToScene();
            } else {
                head->AddChild(mesh.release());
            }
        } else if (!head) {
            mesh->name = text;
            mesh->AddToScene();
            head = mesh.release();
        } else {
            // Later characters join onto whatever this call returned, so head must take the
            // result.
            head = JoinMeshes(head, mesh.release());
        }
    }
    return head;
}

// The text's objects in the scene, or null (257 in `status` when memory ran out).
Object* BuildText(const FontManDialog& dialog, TextOutlineFont* font, const OSIString& text,
                  OSIErr* status) {
    // A font that does not open leaves `status` untouched, so the caller ends without an error
    // report. Closing the font is left to the caller on each path.
    if (font->Open(dialog.GetStyleFlags()) != kOSINoErr) return nullptr;
    // A text 10 units wide starts at -5 and ends at 5, which centres it on x = 0 before it is
    // moved to the anchor.
    const double penX = -0.5 * CTNewMeshFont::TextWidth(font, text);
    // Bevel kind 3 selects the split into parts, and the grouping mode is then not consulted.
    return dialog.GetBevelKind() == 3
               ? CTNewMeshFont::BuildPartMeshes(dialog, font, text, penX, status)
               : BuildCharMeshes(dialog, font, text, penX, status);
}

// Indexed by part number, so the order must match the mesh slots filled in ExtrudeCharParts.
const char* const kPartNames[CTNewMeshFont::kPartMeshes] = {"Front Face", "Front Bevel", "Side",
                                                            "Back Bevel", "Back Face"};

} // namespace

CTNewMeshFont::CTNewMeshFont() {
    InitOrThrow("ctMF"_4cc, 4186, 212, 27);
}

int32_t CTNewMeshFont::MouseDown(ToolContext* context) {
    clickPoint = context->planePoint;
    // Each dialog keeps the point of the press that opened it.
    (void)FontManDialog::Create(OnFontDialogDone, this, clickPoint);
    return 0;
}

void CTNewMeshFont::OnFontDialogDone(FontManDialog* dialog, void*) {
    TextOutlineFont* font = dialog->GetFontName();
    if (!font) return;
    // The text's objects are the roots after this one.
    Object* before = Object::RootList();
    // Remembers the last root before anything is built. If building throws, no head has come back,
    // and this is the one way to tell the text's objects from the older ones; null means the scene
    // was empty.
    while (before && before->GetNextSibling())
        before = before->GetNextSibling();
    OSIErr status = kOSINoErr;
    Object* head = nullptr;
    try {
        const OSIString text = dialog->GetText();
        // Leaving here is possible without closing, as the font is opened later, in BuildText.
        if (text.IsEmpty()) return;
        head = BuildText(*dialog, font, text, &status);
        font->Close();
        if (head) {
            // The dialog's own anchor is used because clickPoint may by now hold a later press
            // made while this dialog was open.
            const OSIVector3& at = dialog->Anchor();
            OSIMatrix m;
            m.SetIdentity();
            m.Translate(at.x, at.y, at.z);
            PlaceTree(head, m);
        }
    } catch (const std::bad_alloc&) {
        font->Close();
        Object* first = before ? before->GetNextSibling() : Object::RootList();
        Object* last = first;
        while (last && last->GetNextSibling())
            last = last->GetNextSibling();
        // Removes the run from the first new root to the last root, which covers what was added
        // before the exception.
        CTDeleteRun(first, last);
        head = nullptr;
        status = kOSIErrMemory;
    }
    if (head) {
        // With one object per character the run spans several roots; in the other modes head is
        // normally the last root itself.
        Object* last = head;
        while (last->GetNextSibling())
            last = last->GetNextSibling();
        (void)CTRecordNewObjects(head, last, [](Object* o) {
            ObjectTransformKeysByInverseParentMatrix(o, 0x80000000u, CurrentTime());
        });
    } else if (status == kOSIErrMemory) {
        // Other causes of a null head, such as a font that did not open or a text of blanks, end
        // quietly.
        ReportError(kOSIErrMemory);
    }
    // Also reached after a failure, since objects may have been added and removed in the meantime.
    InvalidateViews();
}

// Shared by ExtrudeChar and ExtrudeCharParts so that both read the dialog alike; it has to run
// before Build.
void CTNewMeshFont::ConfigureExtrusion(OutlineExtrusion* extrusion, const FontManDialog& dialog) {
    extrusion->SetOrientationMode(1);
    extrusion->SetBevelSize(dialog.GetBevelSize());
    extrusion->SetDepth(dialog.GetDepth());
    extrusion->SetFlattenAngle(dialog.GetFlattenAngle());
    extrusion->SetFlattenTolerance(dialog.GetFlattenTolerance());
    // The dialog asks whether to fill holes and the extrusion whether to keep them, so 1 becomes 0
    // and 0 becomes 1.
    extrusion->SetKeepHoles(1 - dialog.GetFillHoles());
    extrusion->SetBevelKind(dialog.GetBevelKind());
    float rgb[3];
    dialog.GetFaceColor(rgb);
    extrusion->SetFaceColor(rgb);
    dialog.GetBevelColor(rgb);
    extrusion->SetBevelColor(rgb);
    dialog.GetSideColor(rgb);
    extrusion->SetSideColor(rgb);
}

Mesh* CTNewMeshFont::ExtrudeChar(const FontManDialog& dialog, Outline* outline, OSIErr* status) {
    OutlineExtrusion extrusion;
    ConfigureExtrusion(&extrusion, dialog);
    if (const OSIErr err = extrusion.Build(outline)) {
        KeepMemoryFailure(err, status);
        return nullptr;
    }
    std::unique_ptr<Mesh> mesh(Mesh::Create(0, 0));
    if (!mesh) {
        KeepMemoryFailure(kOSIErrMemory, status);
        return nullptr;
    }
    // Keeps the mesh out of the scene until AddToScene or AddChild links it, so a failure can
    // simply delete it.
    mesh->Unlink();
    // The extrusion is a local that ends with this call, so the mesh has to take the lists over.
    mesh->vertices = extrusion.TakeVertices();
    mesh->faces = extrusion.TakeFaces();
    MapPlanar(mesh.get(), nullptr);
    mesh->Update();
    return mesh.release();
}

Mesh* CTNewMeshFont::BuildPartMeshes(const FontManDialog& dialog, TextOutlineFont* font,
                                     const OSIString& text, double penX, OSIErr* status) {
    // The unique_ptrs own the meshes on the early returns; `parts` holds the same pointers raw and
    // stays usable after each release.
    std::unique_ptr<Mesh> meshes[kPartMeshes];
    Mesh* parts[kPartMeshes] = {};
    for (int32_t k = 0; k < kPartMeshes; ++k) {
        meshes[k].reset(Mesh::Create(0, 0));
        if (!meshes[k]) {
            KeepMemoryFailure(kOSIErrMemory, status);
            return nullptr;
        }
        meshes[k]->Unlink();
        parts[k] = meshes[k].get();
    }
    int32_t index = 1;
    for (TextChar ch; NextTextChar(text, &index, &ch);) {
        std::unique_ptr<Outline> outline{CharOutline(font, ch, &penX, status)};
        // A null outline alone may just mean a missing glyph, so the status tells the two apart.
        // Without a `status` argument a memory failure here is passed over like a missing glyph.
        if (status && *status == kOSIErrMemory) return nullptr;
        if (!outline) continue;
        if (const OSIErr err = ExtrudeCharParts(dialog, outline.get(), parts);
            err == kOSIErrMemory) {
            KeepMemoryFailure(err, status);
            return nullptr;
        }
    }
    // The front face becomes the parent of the other parts. FinishPartMesh deletes a mesh without
    // geometry, so checking first keeps parts[0] valid for the loop below.
    if (!HasGeometry(parts[0])) return nullptr;
    FinishPartMesh(nullptr, meshes[0].release(), text, 0);
    for (int32_t k = 1; k < kPartMeshes; ++k)
        FinishPartMesh(parts[0], meshes[k].release(), text, k);
    return parts[0];
}

OSIErr CTNewMeshFont::ExtrudeCharParts(const FontManDialog& dialog, Outline* outline,
                                       Mesh* meshes[kPartMeshes]) {
    OutlineExtrusion extrusion;
    ConfigureExtrusion(&extrusion, dialog);
    // Fails before a list is touched, so a skipped character leaves the parts as the earlier
    // characters made them.
    if (const OSIErr err = extrusion.Build(outline)) return err;
    // The same five meshes come in for each character, so the lists are passed by address and
    // gather one part across the whole text.
    extrusion.TakeFrontFace(&meshes[0]->vertices, &meshes[0]->faces);
    extrusion.TakeFrontBevel(&meshes[1]->vertices, &meshes[1]->faces);
    extrusion.TakeSide(&meshes[2]->vertices, &meshes[2]->faces);
    extrusion.TakeBackBevel(&meshes[3]->vertices, &meshes[3]->faces);
    extrusion.TakeBackFace(&meshes[4]->vertices, &meshes[4]->faces);
    return kOSINoErr;
}

void CTNewMeshFont::FinishPartMesh(Object* parent, Mesh* mesh, const OSIString& text,
                                   int32_t part) {
    std::unique_ptr<Mesh> owned(mesh); // until it is linked
    // The text "Ab" with part 2 is named "Ab  ( Side )".
    OSIString name("^0  ( ^1 )");
    name.ReplaceParam(0, text);
    name.ReplaceParam(1, OSIString(kPartNames[part]));
    mesh->name = name;
    MeshCenterOnBounds(mesh);
    MapPlanar(mesh, nullptr);
    mesh->Update();
    // A part that got no faces, or no vertices, is freed by `owned` on return.
    if (!HasGeometry(mesh)) return;
    if (!parent)
        owned.release()->AddToScene();
    else
        parent->AddChild(owned.release());
}

void CTNewMeshFont::KeepMemoryFailure(OSIErr err, OSIErr* status) {
    // Other errors are dropped, and a memory failure already stored is not cleared by a later
    // success.
    if (err == kOSIErrMemory && status) *status = err;
}

void CTNewMeshFont::PlaceTree(Object* object, const OSIMatrix& matrix) {
    for (; object; object = object->GetNextSibling()) {
        object->Transform(matrix, 0);
        object->Update();
        // Descendants get the matrix explicitly, one level per recursion; a null first child ends
        // it.
        PlaceTree(object->GetFirstChild(), matrix);
    }
}

// Runs to the end of the sibling list, so the object must be the first of the new ones, with
// nothing else behind it.
void CTNewMeshFont::DeleteChain(Object* object) {
    Object* last = object;
    while (last && last->GetNextSibling())
        last = last->GetNextSibling();
    CTDeleteRun(object, last);
}
