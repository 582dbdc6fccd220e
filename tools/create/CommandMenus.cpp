/*
 * Builds two pop-up menus and carries out what is chosen in them. Build fills the lists, Run shows
 * them, and Choose finds out which list was used by comparing pointers, so the lists must live
 * until Choose has returned. Command items carry no identity of their own: the same walk over the
 * command list that wrote them is repeated to find the chosen one, and it relies on each MenuText
 * answering as it did before.
 */
#include "tools/create/CommandMenus.h"

#include "app/camview/CameraViewServices.h"
#include "app/camview/CameraWindow.h"
#include "app/frame/MenuCommandSet.h"
#include "app/views/ModelWindow.h"
#include "tools/create/ModelWindowMenu.h"
#include "tools/create/ObjectMenu.h"
#include "ui/popups/OSIPopUpHMenu.h"

namespace {

constexpr int16_t kObjectMenuList = 128;
constexpr int16_t kFrameList = 113, kSelectList = 114, kDisplayModeList = 112;
constexpr int16_t kModelMenuList = 127;
constexpr int16_t kModelViewLists[4] = {119, 130, 129, 111};

// Appends the items of a command list: hidden ones leave no gap, a run of separators becomes
// one and none stands first (unless pending is set) or last.
template <class C> void AppendCommandItems(OSIStringList& list, Object* object, bool pending) {
    // A separator is only noted here and written when a visible item follows, so none can end the
    // list. With pending set, the texts "---", A, "---", "---", B give "---", A, "---", B.
    for (C* c = C::First(); c; c = c->Next()) {
        const OSIString text = c->MenuText(object);
        if (text.IsEmpty()) continue;
        if (text.IsSeparator()) {
            pending = true;
            continue;
        }
        if (pending) list.Append(OSIString("---"));
        pending = false;
        list.Append(text);
    }
}

// Runs the command whose item is the index-th choosable one counted from `counter`.
template <class C> void ExecuteCommandAt(Object* object, int32_t index, int32_t counter) {
    // Must skip the same hidden items as AppendCommandItems, and separators are not counted. With
    // counter 4, index 4 is the first visible command and index 5 the second; an index that
    // matches none runs nothing.
    for (C* c = C::First(); c; c = c->Next()) {
        const OSIString text = c->MenuText(object);
        if (text.IsEmpty() || text.IsSeparator()) continue;
        if (counter == index) {
            c->Execute(object);
            // Stops at once, so no later MenuText is asked about an object the command may have
            // replaced.
            return;
        }
        ++counter;
    }
}

} // namespace

CommandMenu::~CommandMenu() {
    // This body runs before the unique_ptr members are destroyed, so each list still exists when
    // its number is forgotten. Entries can be null after a failed build.
    for (auto& s : sub)
        if (s) OSIPopUpHMenu::ForgetSubList(s.get());
}

void CommandMenu::Run(OSIPoint where) {
    const OSIStringList* chosen = nullptr;
    const int32_t index = OSIPopUpHMenu::Run(where, main.get(), &chosen);
    Choose(index, chosen);
}

bool CommandMenu::BuildViewLists(int16_t mainId, const int16_t* ids, OSIStringList* made[4]) {
    main.reset(OSIStringList::Create(mainId));
    // Takes ownership of all four lists before any check, so a failure leaves none behind: the
    // menu frees those that were made. When made is given, ids is not read and may be null.
    for (int k = 0; k < 4; ++k)
        sub[k].reset(made ? made[k] : OSIStringList::Create(ids[k]));
    if (!main) return false;
    for (const auto& s : sub)
        if (!s) return false;
    for (int k = 0; k < 4; ++k)
        main->SetItemValue(k, OSIPopUpHMenu::SubListId(sub[k].get()));
    return true;
}

bool ObjectMenu::Build(CameraWindow* window, Object* object) {
    window_ = window;
    object_ = object;
    if (window) {
        // The order here fixes what sub[0] to sub[3] mean in Choose: frame, select, camera,
        // display mode.
        OSIStringList* made[4] = {OSIStringList::Create(kFrameList),
                                  OSIStringList::Create(kSelectList), window->BuildCameraMenu(),
                                  OSIStringList::Create(kDisplayModeList)};
        // A null list is passed over here because BuildViewLists reports it.
        if (made[3]) made[3]->SetChoiceMark(window->GetDisplayMode(), true);
        if (!BuildViewLists(kObjectMenuList, nullptr, made)) return false;
    } else {
        main.reset(OSIStringList::Create(0));
        if (!main) return false;
    }
    // With a window, the pending separator divides the four view items from the commands.
    AppendCommandItems<OM>(*main, object, window != nullptr);
    return true;
}

void ObjectMenu::Choose(int32_t index, const OSIStringList* chosen) {
    if (!chosen) return;
    if (chosen == main.get()) {
        // Commands are counted from 4 behind the view items, or from 0 when there is no window.
        ExecuteCommandAt<OM>(object_, index, window_ ? 4 : 0);
        return;
    }
    if (!window_) return;
    window_->BeginDraw();
    if (chosen == sub[0].get())
        window_->FrameObjects(index);
    else if (chosen == sub[1].get())
        window_->SelectByType(index);
    else if (chosen == sub[2].get())
        window_->LookThroughCamera(index);
    else if (chosen == sub[3].get())
        window_->SetDisplayMode(index);
    window_->EndDraw();
}

bool ModelWindowMenu::Build(ModelWindow* window, Object* object) {
    window_ = window;
    object_ = object;
    if (!BuildViewLists(kModelMenuList, kModelViewLists, nullptr)) return false;
    sub[0]->SetChoiceMark(window->GetZoomPreset(), true);
    sub[1]->SetChoiceMark(window->GetViewDirection(), true);
    sub[2]->SetChoiceMark(window->GetRotationPreset(), true);
    sub[3]->SetChoiceMark(window->GetTurntableMode(), true);
    // The view items are present in every model menu, so a separator is always due before the
    // first command, and Choose counts from 4.
    AppendCommandItems<OMM>(*main, object, true);
    return true;
}

void ModelWindowMenu::Choose(int32_t index, const OSIStringList* chosen) {
    if (!chosen) return;
    if (chosen == main.get()) {
        ExecuteCommandAt<OMM>(object_, index, 4);
        return;
    }
    window_->BeginDraw();
    if (chosen == sub[0].get())
        window_->SetZoomPreset(index);
    else if (chosen == sub[1].get())
        window_->SetViewDirection(index);
    else if (chosen == sub[2].get())
        window_->SetRotationPreset(index);
    else if (chosen == sub[3].get())
        window_->SetTurntableMode(index);
    window_->EndDraw();
}

void ShowObjectMenu(OSIPoint* where, CameraWindow* window, Object* object) {
    // The menu lives on the stack, so its lists are freed once the choice has run; a failed Build
    // shows nothing.
    ObjectMenu menu;
    if (menu.Build(window, object)) menu.Run(*where);
}

void ShowModelWindowMenu(OSIPoint* where, ModelWindow* window, Object* object) {
    ModelWindowMenu menu;
    if (menu.Build(window, object)) menu.Run(*where);
}

namespace {

class ComposerMenuServices final : public CameraViewServices, public MenuCommandSet {
public:
    // The leading :: picks the free function; the bare name would find this member and call itself
    // without end.
    void ShowObjectMenu(OSIPoint* where, CameraWindow* window, Object* object) override {
        ::ShowObjectMenu(where, window, object);
    }
    OSIErr CreateAll() override {
        // A failure here skips the second list. Commands already made stay listed until DeleteAll.
        if (OM::CreateAllCommands()) return 1;
        return OMM::CreateAllCommands();
    }
    void DeleteAll() override {
        OM::DeleteAllCommands();
        OMM::DeleteAllCommands();
    }
};

} // namespace

void RegisterComposerMenus() {
    // Static, because both setters are given its address, which has to stay valid after this
    // function returns.
    static ComposerMenuServices services;
    SetCameraViewServices(&services);
    SetMenuCommandSet(&services);
}
