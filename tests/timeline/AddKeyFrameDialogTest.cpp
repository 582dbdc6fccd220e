// The add-key-frame dialog: controls that only close it, keying one object or the selection's
// unkeyed objects as one undo step, undo and redo of that step, an object deleted while the
// dialog was open, a second dialog for the same object, and the model view's offer through the
// registered services.
#include <gtest/gtest.h>

#include <vector>

#include "platform/events/OSIEvent.h"
#include "scene/document/Undo.h"
#include "tests/app/ModelViewSupport.h"
#include "tests/app/camview/CameraViewSupport.h"
#include "tests/convert/ConvertTestSupport.h"
#include "timeline/keyframe/AddKeyFrameDialog.h"
#include "timeline/keyframe/TimelineServices.h"

namespace {

using camtest::StepsSince;
using convtest::MakeBox;

// SetUp gives the boxes a key at time 0 only, so a key found at this time was added by the test or
// the dialog.
constexpr float kNow = 1.0f;

// The open dialogs, newest first.
std::vector<AddKeyFrameDialog*> OpenDialogs() {
    // The walk takes in windows of other kinds as well. The cast picks out the dialogs, and one
    // that is closing but still in the window list is left out.
    std::vector<AddKeyFrameDialog*> out;
    for (OSIWindow* w = OSIWindow::FindByFlags(0xFFFFFFFFu); w; w = w->GetNextBehind(false))
        if (auto* d = dynamic_cast<AddKeyFrameDialog*>(w); d && !d->Closing()) out.push_back(d);
    return out;
}

// Hands the control's event straight to the dialog, with no mouse or keyboard input. The dialog
// must still exist, though it may already be closing.
void Use(AddKeyFrameDialog* d, int32_t id) {
    OSIEvent e;
    e.what = 9;
    e.message = id;
    e.control = d->GetControl(id);
    d->ControlChanged(e);
}

// The times are compared exactly, which works because the tests pass the same constant they key
// with. Duplicates are counted too, so two keys at one time would give 2 and fail a check for 1.
int KeysAt(Object* o, float t) {
    int n = 0;
    for (ObjectKF* k = o->KeyFrames(); k; k = k->next)
        n += k->time == t ? 1 : 0;
    return n;
}

// The x of the object's first point in world space, evaluated at the time from its keys.
float KeyedX(Object* o, float t) {
    // Setting the time replaces whatever unkeyed change the object has. The result is the x
    // translation in the world matrix, not a corner: boxes[1] is made at x 110, yet gives 0 at its
    // first key and 7 after a shift by 7.
    EXPECT_EQ(o->SetTime(t, kKeyPartsAll), kOSINoErr);
    return o->GetWorldMatrix()[3];
}

// Moves the object without making a key, so the change lasts only until the object is next
// evaluated from its keys.
void Shift(Object* o, float dx) {
    OSIMatrix m;
    m.SetIdentity();
    m.Translate(dx, 0, 0);
    o->Transform(m, 0);
}

// Each test starts with nothing selected, three boxes that have one key at time 0, and the project
// standing at kNow, where none of them has a key.
class AddKeyFrameDialogTest : public camtest::CameraViewTest {
protected:
    void SetUp() override {
        CameraViewTest::SetUp();
        CT_ClearSelection();
        for (int i = 0; i < 3; ++i) {
            boxes[i] = MakeBox({100.0f + 10 * i, 0, 0}, {102.0f + 10 * i, 2, 2});
            ASSERT_TRUE(boxes[i]);
            ASSERT_EQ(boxes[i]->SetKeyFrameAt(0, kKeyPartsAll), kOSINoErr);
        }
        Project::Get()->currentTime = kNow;
    }
    void TearDown() override {
        // Pending work is run first, while the project and the boxes that the dialogs refer to are
        // still there.
        Drain();
        CameraViewTest::TearDown();
    }
    static void CT_ClearSelection() {
        // Reads the head of the list again on each pass, since deselecting changes the list. The
        // loop ends only because Deselect takes the object off it.
        while (Object* o = Object::SelectionList())
            o->Deselect(nullptr);
    }
    Mesh* boxes[3] = {};
};

TEST_F(AddKeyFrameDialogTest, OtherControlsOnlyClose) {
    // The cast gives both list entries the same type, which the braced list of the loop needs.
    for (int32_t id : {int32_t(AddKeyFrameDialog::kCancel), 10}) {
        AddKeyFrameDialog* d = AddKeyFrameDialog::Create(boxes[0]);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(OpenDialogs().size(), 1u);
        // Taken after the dialog is created, so that StepsSince counts only what using the control
        // adds.
        const UndoRing before = UndoGetRing();
        Use(d, id);
        EXPECT_TRUE(d->Closing()) << id;
        EXPECT_EQ(KeysAt(boxes[0], kNow), 0) << id;
        EXPECT_EQ(StepsSince(before), 0) << id;
        Use(d, AddKeyFrameDialog::kAdd); // too late: it is closing
        EXPECT_EQ(KeysAt(boxes[0], kNow), 0) << id;
        Drain();
        EXPECT_TRUE(OpenDialogs().empty());
    }
}

TEST_F(AddKeyFrameDialogTest, OneObjectKeyedWithItsStateAtConfirmation) {
    Mesh* box = boxes[1];
    AddKeyFrameDialog* d = AddKeyFrameDialog::Create(box);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ObjectId(), box->GetId());
    Shift(box, 7); // changed while the dialog is open
    const UndoRing before = UndoGetRing();
    Use(d, AddKeyFrameDialog::kAdd);
    EXPECT_EQ(StepsSince(before), 1);
    EXPECT_EQ(KeysAt(box, kNow), 1);
    EXPECT_EQ(box->CountKeyFrames(), 2);
    // The key holds the 7 of the shift made after the dialog opened. A state stored at opening
    // would give 0 here.
    EXPECT_FLOAT_EQ(KeyedX(box, kNow), 7);
    EXPECT_FLOAT_EQ(KeyedX(box, 0), 0);
    // The dialog was made for one object, so the other boxes must stay unkeyed.
    EXPECT_EQ(KeysAt(boxes[0], kNow) + KeysAt(boxes[2], kNow), 0);
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(KeysAt(box, kNow), 0);
    // Undo takes away the new key alone; the one at time 0 from SetUp remains.
    EXPECT_EQ(box->CountKeyFrames(), 1);
    ASSERT_EQ(Redo(), kOSINoErr);
    EXPECT_EQ(KeysAt(box, kNow), 1);
    EXPECT_FLOAT_EQ(KeyedX(box, kNow), 7);
}

TEST_F(AddKeyFrameDialogTest, TheSelectionsUnkeyedObjectsAsOneStep) {
    // boxes[0] already has its key at the current time; 1 and 2 get theirs.
    Shift(boxes[0], 3);
    ASSERT_EQ(boxes[0]->SetKeyFrameAt(kNow, kKeyPartsAll), kOSINoErr);
    Shift(boxes[0], 20); // not keyed: the dialog must leave the key alone
    for (Mesh* b : boxes)
        b->Select(nullptr);
    AddKeyFrameDialog* d = AddKeyFrameDialog::Create(nullptr);
    ASSERT_NE(d, nullptr);
    // Moved after opening, so the 5 read back below shows that the selection is also keyed with
    // its state at confirmation.
    Shift(boxes[2], 5);
    const UndoRing before = UndoGetRing();
    Use(d, AddKeyFrameDialog::kAdd);
    EXPECT_EQ(StepsSince(before), 1);
    for (Mesh* b : boxes)
        EXPECT_EQ(KeysAt(b, kNow), 1);
    // Shifts of 3 and then 20 leave the box at 23. Reading 3 shows that its existing key was not
    // written again.
    EXPECT_FLOAT_EQ(KeyedX(boxes[0], kNow), 3);
    EXPECT_FLOAT_EQ(KeyedX(boxes[2], kNow), 5);
    // One undo removes both new keys, because the dialog added them as a single step.
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(KeysAt(boxes[0], kNow), 1); // not the dialog's
    EXPECT_EQ(KeysAt(boxes[1], kNow), 0);
    EXPECT_EQ(KeysAt(boxes[2], kNow), 0);
    EXPECT_EQ(boxes[2]->CountKeyFrames(), 1);
    ASSERT_EQ(Redo(), kOSINoErr);
    EXPECT_EQ(KeysAt(boxes[1], kNow), 1);
    EXPECT_EQ(KeysAt(boxes[2], kNow), 1);
    EXPECT_FLOAT_EQ(KeyedX(boxes[2], kNow), 5);
}

TEST_F(AddKeyFrameDialogTest, NothingToKeyStillMakesAnEmptyStep) {
    // The two cases run in order on the same boxes: the key that the first gives boxes[0] is still
    // there in the second, so both expect one key on it.
    struct Case {
        const char* what;
        bool select;
    };
    for (const Case& k :
         {Case{"every selected object keyed", true}, Case{"nothing selected", false}}) {
        if (k.select) {
            ASSERT_EQ(boxes[0]->SetKeyFrameAt(kNow, kKeyPartsAll), kOSINoErr);
            boxes[0]->Select(nullptr);
        }
        AddKeyFrameDialog* d = AddKeyFrameDialog::Create(nullptr);
        ASSERT_NE(d, nullptr);
        const UndoRing before = UndoGetRing();
        Use(d, AddKeyFrameDialog::kAdd);
        // The step is added even though no key is. A dialog whose single object has gone or is
        // already keyed adds no step, as the two tests below check.
        EXPECT_EQ(StepsSince(before), 1) << k.what;
        EXPECT_EQ(KeysAt(boxes[0], kNow), 1) << k.what; // only the key made above
        EXPECT_EQ(KeysAt(boxes[1], kNow) + KeysAt(boxes[2], kNow), 0) << k.what;
        // The second case needs an empty selection, and boxes[0] was selected for the first.
        CT_ClearSelection();
        Drain();
    }
}

TEST_F(AddKeyFrameDialogTest, AnObjectDeletedMeanwhileGetsNothing) {
    Mesh* doomed = MakeBox({200, 0, 0}, {202, 2, 2});
    ASSERT_TRUE(doomed);
    AddKeyFrameDialog* d = AddKeyFrameDialog::Create(doomed);
    ASSERT_NE(d, nullptr);
    // The dialog stays open over the deletion, so at confirmation it has to find out that its
    // object no longer exists.
    delete doomed;
    // A new object may take the freed memory; it is not the dialog's object.
    Mesh* newcomer = MakeBox({210, 0, 0}, {212, 2, 2});
    ASSERT_TRUE(newcomer);
    const UndoRing before = UndoGetRing();
    Use(d, AddKeyFrameDialog::kAdd);
    EXPECT_EQ(StepsSince(before), 0);
    // The new box was never given a key, so even one would mean that the dialog took it for the
    // deleted object.
    EXPECT_EQ(newcomer->CountKeyFrames(), 0);
}

TEST_F(AddKeyFrameDialogTest, ASecondDialogForTheSameObjectAddsNothing) {
    AddKeyFrameDialog* first = AddKeyFrameDialog::Create(boxes[1]);
    AddKeyFrameDialog* second = AddKeyFrameDialog::Create(boxes[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(OpenDialogs().size(), 2u);
    const UndoRing before = UndoGetRing();
    // Both dialogs were opened while the box had no key. The second must therefore look for the
    // key when confirmed, not rely on what held when it opened.
    Use(first, AddKeyFrameDialog::kAdd);
    Use(second, AddKeyFrameDialog::kAdd);
    EXPECT_EQ(KeysAt(boxes[1], kNow), 1);
    EXPECT_EQ(StepsSince(before), 1);
    ASSERT_EQ(Undo(), kOSINoErr);
    EXPECT_EQ(KeysAt(boxes[1], kNow), 0);
}

// ---- The model view's offer ----

class ModelViewOfferTest : public viewtest::ModelViewTest {
protected:
    void SetUp() override {
        ModelViewTest::SetUp();
        // Connects the model view to the dialog. TearDown passes null to take the services away
        // again, so they do not carry over to other tests.
        RegisterTimelineServices();
        tool = Probe("toBR"_4cc, "tool");
        // Marks the tool as one that needs a key at the current time; without such a key the press
        // goes to the offer and not to the tool.
        tool->needsKey = 1;
        tools->currentTool = tool;
        Project::Get()->currentTime = kNow;
        log.clear();
    }
    void TearDown() override {
        Drain();
        SetModelViewServices(nullptr);
        ModelViewTest::TearDown();
    }
    viewtest::LoggingTool* tool = nullptr;
};

TEST_F(ModelViewOfferTest, APressWithoutTheKeyOpensTheDialogForTheEditedObject) {
    ASSERT_EQ(tools->GetEditedObject(), sphere);
    ASSERT_EQ(sphere->FindKeyFrameAt(kNow), nullptr);
    Mouse(kOSIMouseDown, 100, 100);
    Mouse(kOSIMouseUp, 100, 100);
    EXPECT_EQ(Calls(), ""); // no tool reached
    std::vector<AddKeyFrameDialog*> open = OpenDialogs();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->ObjectId(), sphere->GetId());
    // Adds the missing key, so that the same press further down gets through to the tool.
    Use(open[0], AddKeyFrameDialog::kAdd);
    EXPECT_EQ(KeysAt(sphere, kNow), 1);
    EXPECT_EQ(tools->GetEditedObject(), sphere); // taken up again
    Drain();
    // Now the tool runs.
    Mouse(kOSIMouseDown, 100, 100);
    Mouse(kOSIMouseUp, 100, 100);
    EXPECT_NE(Calls().find("tool:down"), std::string::npos);
    EXPECT_TRUE(OpenDialogs().empty());
}

} // namespace
