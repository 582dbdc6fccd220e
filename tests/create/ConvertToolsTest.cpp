// The tools and the command that rebuild an object as another kind: convert to mesh (the tool
// and the model view's command), the subdivision-surface tool, and the modelling workspaces'
// edited object let go at once whenever one of the Composer's commands deletes it.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "app/views/WorkSpaceWindow.h"
#include "app/views/WorkSpaceWindowParams.h"
#include "app/workspace/ModelWorkSpace.h"
#include "geometry/blob/BioSphere.h"
#include "geometry/tin/Tin.h"
#include "geometry/tin/TinCage.h"
#include "geometry/volume/Wax.h"
#include "scene/object/ObjectKF.h"
#include "tests/create/EditToolsSupport.h"
#include "tools/create/CTBoolean.h"
#include "tools/create/CTConvert.h"
#include "tools/create/CTHierarchy.h"
#include "tools/create/ModelWindowMenu.h"
#include "tools/create/ObjectMenu.h"

namespace {

using edittest::EditToolsTest;

// The faces' corner positions in world space, face by face.
std::vector<OSIVector3> Triangles(Object* o) {
    // The face list is read as it stands and nothing is rebuilt here, so an object whose surface
    // is generated needs Regenerate first. Each face adds three points and shared vertices repeat:
    // a box of 12 faces gives 36 entries. Comparing two results therefore also compares face order
    // and corner order.
    const OSIMatrix w = o->GetWorldMatrix();
    std::vector<OSIVector3> out;
    for (MeshFace* f = o->faces; f; f = f->next)
        for (int k = 0; k < 3; ++k)
            out.push_back(MatrixTransformPoint(w, f->corner[k].vertex->position));
    return out;
}

// Exact float equality in list order, with no tolerance: a converted object has to show the very
// same coordinates, not merely close ones.
bool Same(const std::vector<OSIVector3>& a, const std::vector<OSIVector3>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
    return true;
}

class ConvertToolsTest : public EditToolsTest {
protected:
    // The base set-up runs first because it registers the Composer's tools; before that the
    // lookups by id would have nothing to find.
    void SetUp() override {
        EditToolsTest::SetUp();
        convert = Find<CTNewMeshConvert>("ctMV"_4cc);
        tinTool = Find<CTNewTinSphere>("ctTS"_4cc);
        ASSERT_TRUE(convert && tinTool && Find<CTNewLightDrawer>("ctnl"_4cc));
        blob = BioSphere::Create();
        ASSERT_NE(blob, nullptr);
        blob->name = "Blob";
        blob->Regenerate();
        blob->Update();
        ASSERT_EQ(blob->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
        // Without faces, Triangles would return empty lists and the before and after comparisons
        // would agree without testing anything.
        ASSERT_NE(blob->faces, nullptr);
    }
    CTNewMeshConvert* convert = nullptr;
    CTNewTinSphere* tinTool = nullptr;
    BioSphere* blob = nullptr;
};

TEST_F(ConvertToolsTest, TheToolConvertsOnlyTheFirstSelectedAndUndoRedoSwap) {
    Mesh* child = Box({230, 0, 0}, {231, 1, 1}, "Child");
    // Box leaves the mesh among the root objects, so it is unlinked before it is hung under
    // another parent.
    child->Unlink();
    blob->AddChild(child);
    Mesh* other = Box({200, 0, 0}, {202, 2, 2}, "Other");
    // The ids are taken now because the conversion deletes both objects. Afterwards the old
    // pointers can't be followed, and undo is checked by looking the same ids up again.
    const int32_t id = blob->GetId(), childId = child->GetId();
    const std::vector<OSIVector3> shown = Triangles(blob);
    Select({blob, other});
    // The press at (0, 500) is far from both boxes, which lie at x 200 to 231, so it is the
    // selection and not the ray that picks the object.
    EXPECT_EQ(Click(convert, camera, 0, 500), kCTRedrawAll);
    EXPECT_EQ(Object::FindById(id), nullptr);
    EXPECT_EQ(Object::FindById(childId), nullptr);
    Object* mesh = LastRoot();
    EXPECT_EQ(mesh->GetType(), "MESH"_4cc);
    EXPECT_EQ(mesh->name.Std(), "MeshConverted");
    EXPECT_NE(mesh->FindKeyFrameAt(0.0f), nullptr);
    EXPECT_TRUE(Same(Triangles(mesh), shown));
    // One press converts one object: the second selected stays selected, the converted one is gone
    // from the list and the new mesh isn't added to it.
    EXPECT_EQ(Selection(), std::vector<Object*>{other});
    EXPECT_EQ(Steps(), 1);
    ASSERT_EQ(Undo(), kOSINoErr);
    ASSERT_NE(Object::FindById(id), nullptr);
    EXPECT_EQ(Object::FindById(childId)->GetParent(), Object::FindById(id));
    EXPECT_FALSE(Object::IsInScene(mesh));
    ASSERT_EQ(Redo(), kOSINoErr);
    EXPECT_EQ(Object::FindById(id), nullptr);
    EXPECT_EQ(LastRoot()->name.Std(), "MeshConverted");
}

TEST_F(ConvertToolsTest, WithNothingSelectedTheClickedObjectDecides) {
    // A mesh clicked: nothing changes and it ends unselected.
    Mesh* box = Box({200, 0, 0}, {202, 2, 2}, "Box");
    // The press below goes down from z = 50 through (201, 1), the middle of a box spanning 200 to
    // 202 in x and 0 to 2 in y. Equal bytes afterwards show that no root object was added, removed
    // or altered.
    const auto bytes = edittest::SceneBytes();
    (void)Click(convert, camera, 201, 1);
    EXPECT_TRUE(Object::IsInScene(box));
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(edittest::SceneBytes(), bytes);
    EXPECT_EQ(Steps(), 0);
    // The BioSphere clicked is converted (the default sphere, at the same place, hidden).
    FirstOfType("MESH"_4cc)->flags &= ~kObjectInCameraViews;
    const OSIVector3 at = createtest::WorldCentre(blob);
    const int32_t id = blob->GetId();
    ToolContext c{};
    c.camera = camera;
    // DownZ starts its rays at z = 50, which a blob reaching higher would enclose, so this ray is
    // built by hand from z = 5000. No release follows: the press alone converts.
    c.pickRay.origin = {at.x, at.y, 5000.0f};
    c.pickRay.direction = {0, 0, -1};
    (void)convert->MouseDown(&c);
    EXPECT_EQ(Object::FindById(id), nullptr);
    EXPECT_EQ(LastRoot()->name.Std(), "MeshConverted");
}

TEST_F(ConvertToolsTest, TheMenuCommandKeepsTheNameAndEditsTheMesh) {
    OMMConvertToMesh command;
    Wax* wax = Wax::CreateDefault();
    Tin* tin = Tin::Create();
    ASSERT_TRUE(wax && tin);
    Mesh* box = Box({200, 0, 0}, {202, 2, 2});
    EXPECT_EQ(command.MenuText(wax).Std(), "0Convert To Mesh#");
    EXPECT_EQ(command.MenuText(blob).Std(), "0Convert To Mesh#");
    // An empty text is expected for kinds the command doesn't offer to convert, a mesh among them,
    // and also for a null object. The casts give the list one element type.
    for (Object* o : {static_cast<Object*>(tin), static_cast<Object*>(box),
                      static_cast<Object*>(world), static_cast<Object*>(nullptr)})
        EXPECT_EQ(command.MenuText(o).Std(), "");

    // A BioSphere under a parent, with a child, edited in the modelling workspaces.
    Mesh* parent = Box({300, 0, 0}, {301, 1, 1}, "Parent");
    Mesh* child = Box({310, 0, 0}, {311, 1, 1}, "Child");
    blob->Unlink();
    parent->AddChild(blob);
    child->Unlink();
    blob->AddChild(child);
    WorkSpace* tools = WorkSpace::Get(WorkSpaceKind::kTools);
    WorkSpace::SetCurrent(tools);
    tools->SetEditedObject(blob);
    // Rebuilt after the reparenting because Triangles only reads the faces that already exist.
    blob->Regenerate();
    const std::vector<OSIVector3> shown = Triangles(blob);
    const int32_t id = blob->GetId(), childId = child->GetId();
    // Restarts the count that Steps() measures from, so the preparation above can't be mistaken
    // for the command's one undo step.
    ring = UndoGetRing();
    command.Execute(blob);
    Object* mesh = ModelWorkSpace::EditedObject();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetType(), "MESH"_4cc);
    EXPECT_EQ(mesh->name.Std(), "Blob");
    // The mesh becomes a root although the blob hung under Parent, yet the next check still wants
    // identical world positions. The placement inherited from the parent must therefore survive
    // the loss of that parent.
    EXPECT_EQ(mesh->GetParent(), nullptr);
    EXPECT_TRUE(Same(Triangles(mesh), shown));
    EXPECT_EQ(Object::FindById(childId), nullptr);
    EXPECT_EQ(Steps(), 1);
    // Undone from the Composer: the BioSphere is back under its parent with its child.
    WorkSpace::SetCurrent(composer);
    ASSERT_EQ(Undo(), kOSINoErr);
    Object* back = Object::FindById(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetParent(), parent);
    EXPECT_EQ(Children(back), std::vector<Object*>{Object::FindById(childId)});
    EXPECT_FALSE(Object::IsInScene(mesh));
}

TEST_F(ConvertToolsTest, TheSubdivisionToolBuildsACageFromTheFirstSelected) {
    Mesh* box = Box({200, 0, 0}, {202, 2, 2}, "Box");
    // This changes only the matrix and leaves the vertex positions alone, so a cage built from
    // world points would be 50 off in y from the corners compared below. The key is set again
    // because Box had keyed the unmoved placement.
    box->localMatrix.Translate(0, 50, 0); // the cage ignores the placement
    ASSERT_EQ(box->SetKeyFrameAt(0.0f, kKeyPartsAll), kOSINoErr);
    Mesh* child = Box({230, 0, 0}, {231, 1, 1}, "Child");
    child->Unlink();
    box->AddChild(child);
    Mesh* second = Box({240, 0, 0}, {241, 1, 1}, "Second");
    std::vector<OSIVector3> corners;
    for (MeshVertex* v = box->vertices; v; v = v->next)
        corners.push_back(v->position);
    const int32_t id = box->GetId(), childId = child->GetId();
    Select({box, second});
    EXPECT_EQ(Click(tinTool, camera, 0, 500), kCTRedrawAll);
    EXPECT_EQ(Object::FindById(id), nullptr);
    auto* tin = dynamic_cast<Tin*>(LastRoot());
    ASSERT_NE(tin, nullptr);
    EXPECT_EQ(tin->name.Std(), "TinSphere");
    // A closed box has 8 corners, and its 6 sides of 2 triangles each make 12 faces.
    EXPECT_EQ(tin->cage->CountVertices(), 8);
    EXPECT_EQ(tin->cage->CountFaces(), 12);
    std::vector<OSIVector3> cage;
    for (TinVertex* v = tin->cage->vertices; v; v = v->next)
        cage.push_back(v->position);
    // Tuples give the points an ordering. Both lists are sorted before the comparison, so the cage
    // may hold the corners in another order, but each must match exactly and equally often.
    auto key = [](const OSIVector3& v) { return std::make_tuple(v.x, v.y, v.z); };
    std::vector<std::tuple<float, float, float>> want, got;
    for (const OSIVector3& v : corners)
        want.push_back(key(v));
    for (const OSIVector3& v : cage)
        got.push_back(key(v));
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(tin->GetParent(), nullptr);
    EXPECT_EQ(Selection(), std::vector<Object*>{second});
    ASSERT_EQ(Undo(), kOSINoErr);
    ASSERT_NE(Object::FindById(id), nullptr);
    EXPECT_NE(Object::FindById(childId), nullptr);
    EXPECT_FALSE(Object::IsInScene(tin));
}

TEST_F(ConvertToolsTest, TheSubdivisionToolRefusesALightAndTheWorld) {
    Object* light = AnyLight();
    ASSERT_NE(light, nullptr);
    // The undo ring isn't taken again between the rounds, so the step count of 0 covers both
    // refusals together.
    for (Object* o : {light, static_cast<Object*>(world)}) {
        (void)CT::ClearSelection();
        Select({o});
        const auto bytes = edittest::SceneBytes();
        // The host's beep count is a running total, so each round compares against its own
        // starting value.
        const int beeps = HostBeepCount();
        (void)Click(tinTool, camera, 0, 500);
        EXPECT_TRUE(Object::IsInScene(o));
        EXPECT_EQ(HostBeepCount(), beeps + 1);
        EXPECT_EQ(edittest::SceneBytes(), bytes);
        EXPECT_EQ(Steps(), 0);
    }
}

// Each deletion of the Composer's commands lets the shared edited object go at once.
TEST_F(ConvertToolsTest, DeletingTheEditedObjectLetsItGoAtOnce) {
    struct Case {
        const char* what;
        // Each case receives both objects, but only the Boolean uses the second.
        std::function<void(Object* edited, Object* other)> run;
    };
    OMDelete deleteCommand;
    const Case cases[] = {
        {"Delete", [&](Object* e, Object*) { deleteCommand.Execute(e); }},
        {"convert", [&](Object* e, Object*) { CTNewMeshConvert::ConvertToMesh(e); }},
        {"Boolean", [&](Object* e, Object* o) {
             // The edited object is selected first and the other second, giving the Boolean its
             // two operands.
             e->Select(nullptr);
             o->Select(nullptr);
             (void)Find<CTBoolean>("ctNA"_4cc)->CombineSelection('+');
         }},
        {"flatten", [&](Object* e, Object*) { CTHierarchyFlatten::Flatten(e); }},
        {"subdivision", [&](Object* e, Object*) {
             e->Select(nullptr);
             (void)Click(tinTool, camera, 0, 500);
         }},
    };
    WorkSpace* tools = WorkSpace::Get(WorkSpaceKind::kTools);
    for (const Case& k : cases) {
        (void)CT::ClearSelection();
        // A BioSphere for the conversion, a small mesh for the others.
        Object* edited = nullptr;
        // The conversion needs a BioSphere because a plain mesh is left unchanged by it, and then
        // nothing would be deleted.
        if (std::string(k.what) == "convert")
            edited = BioSphere::Create();
        else
            edited = Box({250, 0, 0}, {251, 1, 1});
        ASSERT_NE(edited, nullptr);
        // Named before it becomes the edited object, since the window titles are searched for this
        // name below.
        edited->name = "EditedLump";
        edited->Regenerate();
        edited->Update();
        // Overlaps the edited box in x from 250.5 to 251 and lies within its y and z range, so the
        // two solids really meet in the Boolean.
        Mesh* other = Box({250.5f, 0.5f, 0.5f}, {252, 0.8f, 0.8f});
        WorkSpace::SetCurrent(tools);
        tools->SetEditedObject(edited);
        ASSERT_EQ(ModelWorkSpace::EditedObject(), edited);
        // Counts the windows whose title begins with the name. At least one must show it now, or
        // the later check that none does would prove nothing.
        int showing = 0;
        for (ModelWindowParams* r = ModelWindowParams::First(); r; r = r->Next())
            showing += r->window && r->window->GetTitle().Std().find("EditedLump") == 0;
        EXPECT_GT(showing, 0) << k.what;
        WorkSpace::SetCurrent(composer);
        k.run(edited, other);
        EXPECT_FALSE(Object::IsInScene(edited)) << k.what;
        EXPECT_EQ(ModelWorkSpace::EditedObject(), nullptr) << k.what;
        // Stricter than the count before: the name may not appear anywhere in a title. Entries
        // without a window are skipped.
        for (ModelWindowParams* r = ModelWindowParams::First(); r; r = r->Next()) {
            if (r->window) {
                EXPECT_EQ(r->window->GetTitle().Std().find("EditedLump"), std::string::npos)
                    << k.what;
            }
        }
        // A case may already have deleted the second box, as a Boolean can with its operands, so
        // it is deleted only while it is still in the scene.
        if (Object::IsInScene(other)) delete other;
    }
}

} // namespace
