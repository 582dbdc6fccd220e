// The shader palette: placement, drawing the rows, dragging the strength bars, the item
// handler, the material file dialogs and the material-editing host.
#include "palettes/shader/ShaderPalette.h"

#include "app/desk/ErrorReport.h"
#include "app/workspace/WorkSpace.h"
#include "materials/options/ShaderElementWindow.h"
#include "materials/shader/Shader.h"
#include "palettes/shader/MaterialFile.h"
#include "platform/events/OSIEvent.h"
#include "platform/io/OSIFile.h"
#include "platform/io/PlugInRecord.h"
#include "scene/display/DisplaySettings.h"
#include "scene/object/Object.h"
#include "ui/controls/OSIControl.h"

namespace {

// Edits the material of the Shaders workspace's edited object, one row per channel, with each item
// number being a base plus the row. Every command looks the material up again through
// EditedMaterial and does nothing when there is none. Bar drags, pop-up choices and file loads run
// between BeginShaderUndo and EndShaderUndo, and the workspace windows are redrawn so the change
// shows. While it lives, the palette is also registered as edit host and channel rows, and rowMask
// limits which rows LoadChannels refreshes.
ShaderPalette* gShaderPalette = nullptr;

class Maker final : public PaletteMaker {
public:
    BasePalette* Make() override { return new ShaderPalette(); }
};

// The Shaders workspace's edited object (the one of every modelling workspace), or null.
Object* ShadersEditedObject() {
    WorkSpace* shaders = WorkSpace::Get(WorkSpaceKind::kShaders);
    if (!shaders) return nullptr;
    Object* object = shaders->GetEditedObject();
    // An object that is not in the scene counts as none, so no command here reaches its material.
    return object && Object::IsInScene(object) ? object : nullptr;
}

bool IsRowItem(int32_t id, int32_t base) {
    // The range is half open: with base 200, items 200 to 207 are rows 0 to 7 and 208 is no row.
    return id >= base && id < base + ShaderPalette::kRows;
}

// A top-level options window shows the element.
bool HasOptionsWindow(const ShaderElement* element) {
    for (ShaderElementWindow* w = ShaderElementWindow::FirstOpen(); w; w = w->NextOpen())
        if (w->Depth() == 0 && w->Element() == element) return true;
    return false;
}

} // namespace

ShaderPalette* ShaderPalette::Get() {
    return gShaderPalette;
}

void RegisterShaderPalette() {
    static Maker maker;
    RegisterPaletteMaker(PaletteSlot::kShader, &maker);
}

ShaderPalette::ShaderPalette() : BasePalette(kTemplate, 0) {
    type = kType;
    PlaceDefault();
    light_.reset(OSILoadPicture(kLightPicture));
    // When a constructor throws, this class's destructor does not run, so anything registered
    // before this point would keep a pointer to a dead palette. The pictures already loaded are
    // freed by their unique_ptr.
    if (!light_) throw 0;
    environment_.reset(OSILoadPicture(kEnvironmentPicture));
    if (!environment_) throw 0;
    // Nothing reaches the palette before it is whole.
    gShaderPalette = this;
    SetShaderEditHost(this);
    SetShaderChannelRows(this);
    // The display settings only borrow the picture; the palette keeps ownership, and the
    // destructor takes the pointer back.
    GetDisplaySettings().reflectionPicture = environment_.get();
}

ShaderPalette::~ShaderPalette() {
    // If a newer palette has taken over, the registrations are the newer one's and must stay.
    if (gShaderPalette != this) return;
    gShaderPalette = nullptr;
    if (GetShaderEditHost() == this) SetShaderEditHost(nullptr);
    SetShaderChannelRows(nullptr);
    // The members are destroyed after this body, so the borrowed pointer has to go now. A
    // different picture set in the meantime is left in place.
    if (GetDisplaySettings().reflectionPicture == environment_.get())
        GetDisplaySettings().reflectionPicture = nullptr;
}

void ShaderPalette::PlaceDefault() {
    PlaceTopRight();
}

Shader* ShaderPalette::EditedMaterial() {
    Object* object = ShadersEditedObject();
    Object* material = object ? object->GetShader() : nullptr;
    // GetShader returns a plain Object, so the type is checked before the cast; any other type
    // counts as no material.
    return material && material->GetType() == "SHDR"_4cc ? static_cast<Shader*>(material) : nullptr;
}

Object* ShaderPalette::EditedObject() {
    return ShadersEditedObject();
}

void ShaderPalette::DrawWorkspaceWindows() {
    RedrawWorkspace(false);
}

void ShaderPalette::RedrawWorkspace(bool skipSelf) {
    WorkSpace::DrawWindows(WorkSpace::GetCurrent(), skipSelf ? this : nullptr, 1);
}

void ShaderPalette::DisplayRange(int32_t channel, float* low, float* high) {
    // An amount of 0.5 reads as 2.5 on the refraction row, 1 + 3 x 0.5, and as 50 on the others.
    const bool refraction = channel == kChannelRefraction;
    *low = refraction ? 1.0f : 0.0f;
    *high = refraction ? 4.0f : 100.0f;
}

void ShaderPalette::DrawRow(Shader* material, int32_t row) {
    float low = 0.0f, high = 0.0f;
    DisplayRange(row, &low, &high);
    (*material->GetChannel(row))
        ->DrawPreview(this, GetControl(kSwatchItem + row), GetControl(kBarItem + row), low, high);
}

void ShaderPalette::Draw(OSIEvent&) {
    EraseContent();
    DrawControls();
    Shader* material = EditedMaterial();
    if (!material) return;
    for (int32_t i = 0; i < kRows; ++i)
        DrawRow(material, i);
}

void ShaderPalette::LoadChannels() {
    Shader* material = EditedMaterial();
    if (!material) return;
    BeginDraw();
    for (int32_t i = 0; i < kRows; ++i) {
        // A mask of -1 has every bit set and refreshes all rows; after a press on swatch 2 the
        // mask is 4 and only row 2 passes.
        if (!(rowMask & (1 << i))) continue;
        if (OSIControl* popUp = GetControl(kPopUpItem + i)) {
            const int32_t index = (*material->GetChannel(i))->GetMenuIndex();
            popUp->SetValue(OSIControl::kTagValue, OSIControl::kFormatInt, &index);
        }
        DrawRow(material, i);
    }
    EndDraw();
}

void ShaderPalette::MouseEvent(OSIEvent& event) {
    Shader* material = EditedMaterial();
    if (!material) return;
    switch (event.what) {
    case kOSIMouseDown:
        // Cleared on each press, so that after a press outside the bars the drag and release that
        // follow are ignored.
        pressedRow = -1;
        for (int32_t i = 0; i < kRows && pressedRow < 0; ++i)
            if (event.where.InRect(ItemRect(kBarItem + i))) pressedRow = i;
        if (pressedRow < 0) return;
        // Kept until the release, so that the undo bracket is closed on the object it was opened
        // for, even if the edited object differs by then.
        dragged_ = EditedObject();
        (void)BeginShaderUndo(dragged_);
        // The press itself sets the amount, so a click without a drag is enough.
        [[fallthrough]];
    case kOSIMouseDragged: {
        if (pressedRow < 0) return;
        const OSIRect bar = ItemRect(kBarItem + pressedRow);
        // The scale starts 2 pixels inside the bar and is 100 pixels long: a press 52 pixels from
        // the left edge gives 0.5. At the edge itself the result is -0.02, held to 0, and 110
        // pixels in it is 1.08, held to 1.
        float amount = float(event.where.h - bar.left - 2) * 0.01f;
        if (amount > 1.0f) amount = 1.0f;
        if (amount < 0.0f) amount = 0.0f;
        (*material->GetChannel(pressedRow))->amount = amount;
        DrawRow(material, pressedRow);
        // This palette is left out because the one row that changed has just been drawn.
        RedrawWorkspace(true);
        return;
    }
    case kOSIMouseUp:
        if (pressedRow < 0) return;
        (void)EndShaderUndo(dragged_);
        dragged_ = nullptr;
        return;
    default:
        return;
    }
}

void ShaderPalette::ControlChanged(OSIEvent& event) {
    Shader* material = EditedMaterial();
    if (!material) return;
    Object* object = EditedObject();
    const int32_t id = event.message;
    if (IsRowItem(id, kPopUpItem)) {
        const int32_t row = id - kPopUpItem;
        (void)BeginShaderUndo(object);
        // The bracket is opened before the element is replaced and closed before the result is
        // tested, so a null result cannot leave it open.
        ShaderElement* made =
            ShaderElement::ReplaceFromPopUp(GetControl(id), material->GetChannel(row));
        (void)EndShaderUndo(object);
        if (!made) return;
        DrawRow(material, row);
        RedrawWorkspace(true);
    } else if (IsRowItem(id, kSwatchItem)) {
        const int32_t row = id - kSwatchItem;
        // While the options window is open, LoadChannels then refreshes just the row being edited.
        // The mask is set before OpenOptions so that it already holds when the window appears.
        rowMask = 1 << row;
        ShaderElement* element = *material->GetChannel(row);
        element->OpenOptions(0, nullptr);
        // An element without an options window (it beeps) leaves no window to give the rows
        // back as it closes.
        if (!HasOptionsWindow(element)) rowMask = -1;
    } else if (id == kLoadItem) {
        (void)BeginShaderUndo(object);
        // A cancelled dialog or a failed read simply returns, so the undo bracket is closed on
        // every path.
        LoadMaterial();
        (void)EndShaderUndo(object);
        // A load can change any channel, so this palette is redrawn along with the other windows.
        RedrawWorkspace(false);
    } else if (id == kSaveItem) {
        SaveMaterial();
        RedrawWorkspace(false);
    }
}

void ShaderPalette::LoadMaterial() {
    PlugInRecord* types = PlugInsOfKind(kMaterialOpenKind);
    Shader* material = EditedMaterial();
    if (!material) return;
    OSIFile chosen;
    PlugInRecord* accepted = nullptr;
    // Cancelling leaves both the material and the message line as they were.
    if (chosen.OpenDialog(types, &accepted, nullptr) != kOSINoErr) return;
    // Cleared before the read, so that what the read itself reports (a picture it cannot
    // place) stays, and a failed read shows its own failure.
    ClearMessageLine();
    if (OSIErr err = ReadMaterialFile(chosen, material))
        ReportOpenError(err, chosen, FileKind::kMaterial);
}

void ShaderPalette::SaveMaterial() {
    PlugInRecord* types = PlugInsOfKind(kMaterialSaveKind);
    Shader* material = EditedMaterial();
    if (!material) return;
    OSIFile chosen;
    PlugInRecord* type = nullptr;
    if (chosen.SaveDialog(types, &type) != kOSINoErr) return;
    // Here the message line is cleared only after a successful write, so a failure replaces the
    // old message with its own.
    if (OSIErr err = WriteMaterialFile(chosen, material))
        ReportSaveError(err, chosen);
    else
        ClearMessageLine();
}
