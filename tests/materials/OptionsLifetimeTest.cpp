// The options windows' undo steps and their lifetime: one step per top-level window, shared
// by the top-level windows on one object, and windows that never outlive their element or
// parent.
#include "materials/elements/ArithmeticElements.h"
#include "materials/elements/ConstantElements.h"
#include "materials/elements/PatternElements.h"
#include "tests/materials/OptionsTestSupport.h"

namespace mattest {
namespace {

using OptionsLifetimeTest = OptionsTest;

TEST_F(OptionsLifetimeTest, TopLevelWindowIsOneUndoStepOfItsObject) {
    Shader* material = EditedMaterial();
    Object* mesh = host.edited;
    material->SetChannel(0, SENoise::Create());
    auto* noise = static_cast<SENoise*>(*material->GetChannel(0));
    const UndoRing before = UndoGetRing();
    noise->OpenOptions(0, nullptr);
    ShaderElementWindow* w = Newest();
    Enter(w, 10, 250.0f);
    Changed(w, 100); // a nested window on the first colour: closing it records nothing
    ShaderElementWindow* nested = Newest();
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    nested->GetControl(100)->SetValue(OSIControl::kTagColor, OSIControl::kFormatFloat, grey);
    Changed(nested, 100);
    Changed(nested, 0);
    Drain();
    EXPECT_EQ(OpenCount(), 1);
    EXPECT_EQ(UndoGetRing().current, before.current);
    // The workspace's edited object changes while the window is open: the step stays with the
    // mesh it began with.
    host.edited = nullptr;
    Changed(w, 0);
    Drain();
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_EQ(host.mask, -1);
    EXPECT_EQ(UndoGetRing().current, (before.current + 1) % kUndoLevelCount);
    ASSERT_EQ(Undo(), kOSINoErr);
    auto* undone = dynamic_cast<SENoise*>(*static_cast<Shader*>(mesh->GetShader())->GetChannel(0));
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->scale, 1.0f);
    EXPECT_EQ(static_cast<SEColor*>(undone->Sub(0))->colour, (OSIFloatColor{1, 1, 1}));
    ASSERT_EQ(Redo(), kOSINoErr);
    undone = dynamic_cast<SENoise*>(*static_cast<Shader*>(mesh->GetShader())->GetChannel(0));
    ASSERT_TRUE(undone);
    EXPECT_FLOAT_EQ(undone->scale, 2.5f);
    EXPECT_EQ(static_cast<SEColor*>(undone->Sub(0))->colour, (OSIFloatColor{0.5f, 0.5f, 0.5f}));
}

TEST_F(OptionsLifetimeTest, TopLevelWindowsOnOneObjectShareOneStep) {
    Shader* material = EditedMaterial();
    Object* mesh = host.edited;
    material->SetChannel(0, SENoise::Create());
    material->SetChannel(1, SENoise::Create());
    auto* first = static_cast<SENoise*>(*material->GetChannel(0));
    auto* second = static_cast<SENoise*>(*material->GetChannel(1));
    const int32_t start = UndoGetRing().current;
    first->OpenOptions(0, nullptr);
    ShaderElementWindow* a = Newest();
    second->OpenOptions(0, nullptr);
    ShaderElementWindow* b = Newest();
    Enter(a, 10, 300.0f);
    Enter(b, 10, 400.0f);
    delete a;
    EXPECT_EQ(UndoGetRing().current, start); // the step stays open for the other window
    delete b;
    EXPECT_EQ(UndoGetRing().current, (start + 1) % kUndoLevelCount);
    ASSERT_EQ(Undo(), kOSINoErr);
    auto* shader = static_cast<Shader*>(mesh->GetShader());
    EXPECT_EQ(static_cast<SENoise*>(*shader->GetChannel(0))->scale, 1.0f);
    EXPECT_EQ(static_cast<SENoise*>(*shader->GetChannel(1))->scale, 1.0f);
    ASSERT_EQ(Redo(), kOSINoErr);
    EXPECT_FLOAT_EQ(static_cast<SENoise*>(*shader->GetChannel(1))->scale, 4.0f);

    // A top-level window on another object ends the open step first.
    shader->SetChannel(0, SENoise::Create());
    (*shader->GetChannel(0))->OpenOptions(0, nullptr);
    ShaderElementWindow* c = Newest();
    const int32_t before = UndoGetRing().current;
    Shader* other = EditedMaterial();
    (*other->GetChannel(1))->OpenOptions(0, nullptr);
    EXPECT_EQ(UndoGetRing().current, (before + 1) % kUndoLevelCount);
    delete Newest();
    EXPECT_EQ(UndoGetRing().current, (before + 2) % kUndoLevelCount);
    delete c; // its step has ended already
    EXPECT_EQ(UndoGetRing().current, (before + 2) % kUndoLevelCount);
}

TEST_F(OptionsLifetimeTest, StepsRecordedWhileAWindowIsOpenKeepTheirOrder) {
    Shader* material = EditedMaterial();
    Object* mesh = host.edited;
    Mesh* other = Mesh::Create(0, 0);
    ASSERT_TRUE(other);
    material->SetChannel(0, SENoise::Create());
    auto noise = [&] { return static_cast<SENoise*>(*material->GetChannel(0)); };
    const int32_t start = UndoGetRing().current;
    noise()->OpenOptions(0, nullptr);
    ShaderElementWindow* w = Newest();
    EXPECT_EQ(OpenShaderUndoCount(), 1);
    Enter(w, 10, 250.0f);
    // Another object's step, then a bracket on the same material, while the window is open.
    const uint32_t flags = other->flags;
    ASSERT_EQ(RecordFlagsChange(other, flags, flags | 1u), kOSINoErr);
    ASSERT_EQ(BeginShaderUndo(mesh), kOSINoErr);
    (*material->GetChannel(1))->amount = 0.25f;
    ASSERT_EQ(EndShaderUndo(mesh), kOSINoErr);
    Enter(w, 10, 300.0f);
    delete w;
    EXPECT_EQ(OpenShaderUndoCount(), 0);
    EXPECT_EQ(UndoGetRing().current, (start + 4) % kUndoLevelCount);
    // Undone newest first: the window's last edit, the bracket, the window's first edit (which
    // the bracket recorded as it began), the other object's flags.
    struct After {
        float scale, amount;
        uint32_t flags;
    } undone[] = {{2.5f, 0.25f, flags | 1u},
                  {2.5f, 1.0f, flags | 1u},
                  {1.0f, 1.0f, flags | 1u},
                  {1.0f, 1.0f, flags}};
    for (const After& a : undone) {
        ASSERT_EQ(Undo(), kOSINoErr);
        EXPECT_FLOAT_EQ(noise()->scale, a.scale);
        EXPECT_FLOAT_EQ((*material->GetChannel(1))->amount, a.amount);
        EXPECT_EQ(other->flags, a.flags);
    }
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Redo(), kOSINoErr);
    EXPECT_FLOAT_EQ(noise()->scale, 3.0f);
    EXPECT_FLOAT_EQ((*material->GetChannel(1))->amount, 0.25f);
}

TEST_F(OptionsLifetimeTest, NoWindowOutlivesItsElementOrParent) {
    Shader* material = EditedMaterial();
    material->SetChannel(0, SEAdd::Create());
    ShaderElement* add = *material->GetChannel(0);
    add->OpenOptions(0, nullptr);
    ShaderElementWindow* top = Newest();
    Changed(top, 101);
    ShaderElementWindow* nested = Newest();
    Changed(nested, 0); // each posts its closing
    Changed(top, 0);
    Drain();
    EXPECT_EQ(OpenCount(), 0);

    // Replacing a sub-element whose window is open: the window lets go at once.
    add->OpenOptions(0, nullptr);
    top = Newest();
    Changed(top, 101);
    nested = Newest();
    EnterInt(top, 201, 12); // the second element becomes a noise
    EXPECT_EQ(static_cast<SEComposite*>(add)->Sub(1)->GetTypeId(), 7);
    EXPECT_EQ(nested->Element(), nullptr);
    EXPECT_EQ(nested->Parent(), nullptr);
    nested->RedrawChain(); // still safe while it waits to close
    Changed(nested, 100);  // ignored: no element to write into
    Drain();
    EXPECT_EQ(OpenCount(), 1);
    EXPECT_EQ(Newest(), top);

    // A parent that closes takes its nested windows along.
    Changed(top, 101);
    Changed(Newest(), 100); // the new noise's first element, two levels down
    Changed(top, 100);
    EXPECT_EQ(OpenCount(), 4);
    Changed(top, 0);
    Drain();
    EXPECT_EQ(OpenCount(), 0);

    // The channel's element replaced from the palette, and the material deleted.
    (*material->GetChannel(0))->OpenOptions(0, nullptr);
    Changed(Newest(), 100);
    material->SetChannel(0, SEColor::Create());
    EXPECT_EQ(Newest()->Element(), nullptr);
    Drain();
    EXPECT_EQ(OpenCount(), 0);
    (*material->GetChannel(0))->OpenOptions(0, nullptr);
    delete host.edited;
    host.edited = nullptr;
    Drain();
    EXPECT_EQ(OpenCount(), 0);
}

} // namespace
} // namespace mattest
