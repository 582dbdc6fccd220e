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
#include "scene/document/Undo.h"
#include "scene/object/MeshRecords.h"

namespace {

bool HasGeometry(const Object* o) {
    return o->vertices && o->faces;
}

OSIString CharName(const TextChar& ch) {
    const uint8_t bytes[2] = {ch.first, ch.second};
    OSIString s;
    s.SetBytes(bytes, ch.length);
    return s;
}

// The characters of the text one object each (grouping 1), under the first (2), or all in one
// mesh (0, and any other value). Null when nothing was made or a character failed (then
// nothing of the text is left).
Object* BuildCharMeshes(const FontManDialog& dialog, TextOutlineFont* font, const OSIString& text,
                        double penX) {
    Object* head = nullptr;
    int32_t index = 1;
    for (TextChar ch; NextTextChar(text, &index, &ch);) {
        Mesh* mesh = nullptr;
        if (std::unique_ptr<Outline> outline{CTNewMeshFont::CharOutline(font, ch, &penX)})
            mesh = CTNewMeshFont::ExtrudeChar(dialog, outline.get());
        if (!mesh) {
            CTNewMeshFont::DeleteChain(head);
            return nullptr;
        }
        if (!HasGeometry(mesh)) { // a blank
            delete mesh;
            continue;
        }
        const int32_t mode = dialog.GetGroupingMode();
        if (mode == 1 || mode == 2) {
            mesh->name = CharName(ch);
            MeshCenterOnBounds(mesh);
            if (!head) {
                mesh->AddToScene();
                head = mesh;
            } else if (mode == 1) {
                mesh->AddToScene();
            } else {
                head->AddChild(mesh);
            }
        } else if (!head) {
            mesh->name = text;
            mesh->AddToScene();
            head = mesh;
        } else {
            head = JoinMeshes(head, mesh);
        }
    }
    return head;
}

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
    const OSIString text = dialog->GetText();
    if (text.IsEmpty()) return;
    if (font->Open(dialog->GetStyleFlags()) != kOSINoErr) {
        font->Close();
        return;
    }
    const double penX = -0.5 * TextWidth(font, text);
    Object* head = dialog->GetBevelKind() == 3 ? BuildPartMeshes(*dialog, font, text, penX)
                                               : BuildCharMeshes(*dialog, font, text, penX);
    font->Close();

    if (head) {
        const OSIVector3& at = dialog->Anchor();
        OSIMatrix m;
        m.SetIdentity();
        m.Translate(at.x, at.y, at.z);
        if (PlaceTree(head, m) != kOSINoErr) {
            DeleteChain(head);
            head = nullptr;
        }
    }
    if (head) {
        (void)UndoBegin();
        for (Object* o = head; o; o = o->GetNextSibling()) {
            ObjectTransformKeysByInverseParentMatrix(o, 0x80000000u, CurrentTime());
            (void)UndoRecord(kRedoDirection, o, kUndoNew, nullptr, 0xFFFFFFFFu);
            (void)UndoRecord(kUndoDirection, o, kUndoDelete, nullptr, 0xFFFFFFFFu);
        }
        (void)UndoEnd();
    }
    InvalidateViews();
}

void CTNewMeshFont::ConfigureExtrusion(OutlineExtrusion* extrusion, const FontManDialog& dialog) {
    extrusion->SetOrientationMode(1);
    extrusion->SetBevelSize(dialog.GetBevelSize());
    extrusion->SetDepth(dialog.GetDepth());
    extrusion->SetFlattenAngle(dialog.GetFlattenAngle());
    extrusion->SetFlattenTolerance(dialog.GetFlattenTolerance());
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

Mesh* CTNewMeshFont::ExtrudeChar(const FontManDialog& dialog, Outline* outline) {
    OutlineExtrusion extrusion;
    ConfigureExtrusion(&extrusion, dialog);
    if (extrusion.Build(outline) != kOSINoErr) return nullptr;
    Mesh* mesh = Mesh::Create(0, 0);
    if (!mesh) return nullptr;
    mesh->Unlink();
    mesh->vertices = extrusion.TakeVertices();
    mesh->faces = extrusion.TakeFaces();
    MapPlanar(mesh, nullptr);
    mesh->Update();
    return mesh;
}

Mesh* CTNewMeshFont::BuildPartMeshes(const FontManDialog& dialog, TextOutlineFont* font,
                                     const OSIString& text, double penX) {
    Mesh* meshes[kPartMeshes] = {};
    for (Mesh*& m : meshes) {
        m = Mesh::Create(0, 0);
        if (!m) {
            for (Mesh* made : meshes)
                delete made;
            return nullptr;
        }
        m->Unlink();
    }
    int32_t index = 1;
    for (TextChar ch; NextTextChar(text, &index, &ch);) {
        std::unique_ptr<Outline> outline{CharOutline(font, ch, &penX)};
        if (outline) ExtrudeCharParts(dialog, outline.get(), meshes);
    }
    if (!HasGeometry(meshes[0])) {
        for (Mesh* m : meshes)
            delete m;
        return nullptr;
    }
    FinishPartMesh(nullptr, meshes[0], text, 0);
    for (int32_t k = 1; k < kPartMeshes; ++k)
        FinishPartMesh(meshes[0], meshes[k], text, k);
    return meshes[0];
}

void CTNewMeshFont::ExtrudeCharParts(const FontManDialog& dialog, Outline* outline,
                                     Mesh* meshes[kPartMeshes]) {
    OutlineExtrusion extrusion;
    ConfigureExtrusion(&extrusion, dialog);
    if (extrusion.Build(outline) != kOSINoErr) return;
    extrusion.TakeFrontFace(&meshes[0]->vertices, &meshes[0]->faces);
    extrusion.TakeFrontBevel(&meshes[1]->vertices, &meshes[1]->faces);
    extrusion.TakeSide(&meshes[2]->vertices, &meshes[2]->faces);
    extrusion.TakeBackBevel(&meshes[3]->vertices, &meshes[3]->faces);
    extrusion.TakeBackFace(&meshes[4]->vertices, &meshes[4]->faces);
}

void CTNewMeshFont::FinishPartMesh(Object* parent, Mesh* mesh, const OSIString& text,
                                   int32_t part) {
    OSIString name("^0  ( ^1 )");
    name.ReplaceParam(0, text);
    name.ReplaceParam(1, OSIString(kPartNames[part]));
    mesh->name = name;
    MeshCenterOnBounds(mesh);
    MapPlanar(mesh, nullptr);
    mesh->Update();
    if (!HasGeometry(mesh)) {
        delete mesh;
    } else if (!parent) {
        mesh->AddToScene();
    } else {
        parent->AddChild(mesh);
    }
}

OSIErr CTNewMeshFont::PlaceTree(Object* object, const OSIMatrix& matrix) {
    if (!object) return kOSINoErr;
    object->Transform(matrix, 0);
    object->Update();
    if (const OSIErr err = OSIErr(object->SetKeyFrameAt(CurrentTime(), 0x7FFFFFFF) & 0xFFFF))
        return err;
    if (const OSIErr err = PlaceTree(object->GetNextSibling(), matrix)) return err;
    return PlaceTree(object->GetFirstChild(), matrix);
}

void CTNewMeshFont::DeleteChain(Object* object) {
    if (!object) return;
    Object* last = object;
    while (last->GetNextSibling())
        last = last->GetNextSibling();
    // The last first, back to the object itself.
    for (;;) {
        Object* previous = nullptr;
        for (Object* o = object; o != last; o = o->GetNextSibling())
            previous = o;
        delete last;
        if (!previous) break;
        last = previous;
    }
}
