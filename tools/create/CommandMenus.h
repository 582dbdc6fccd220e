// The object menu and the model view's menu: a main list whose first four items open the
// view's sub-menus (with a camera or model window), then the items of a command list with runs
// of separators folded into one; the chosen entry runs its command or the view's operation.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/types/OSIPoint.h"
#include "platform/types/OSIStringList.h"

class CameraWindow;
class ModelWindow;
class Object;

// The lists of one menu, made by Build and freed (their sub-list numbers forgotten) with it.
class CommandMenu {
public:
    CommandMenu() = default;
    virtual ~CommandMenu();
    CommandMenu(const CommandMenu&) = delete;
    CommandMenu& operator=(const CommandMenu&) = delete;

    // Runs the choice that the pop-up menu answered (a null list chooses nothing).
    virtual void Choose(int32_t index, const OSIStringList* chosen) = 0;
    // Shows the menu at the global point and runs the choice.
    void Run(OSIPoint where);

    std::unique_ptr<OSIStringList> main;
    std::unique_ptr<OSIStringList> sub[4];

protected:
    // Loads the four sub-lists (ids) under items 0-3 of the main list (resource mainId);
    // false when a list cannot be made.
    bool BuildViewLists(int16_t mainId, const int16_t* ids, OSIStringList* made[4]);
    bool HasViewLists() const { return sub[0] != nullptr; }
};

class ObjectMenu : public CommandMenu {
public:
    // False when a list cannot be made (nothing is shown then).
    bool Build(CameraWindow* window, Object* object);
    void Choose(int32_t index, const OSIStringList* chosen) override;

private:
    CameraWindow* window_ = nullptr;
    Object* object_ = nullptr;
};

class ModelWindowMenu : public CommandMenu {
public:
    bool Build(ModelWindow* window, Object* object);
    void Choose(int32_t index, const OSIStringList* chosen) override;

private:
    ModelWindow* window_ = nullptr;
    Object* object_ = nullptr;
};

// The object menu of a camera view (window given) or of the time line (no window).
void ShowObjectMenu(OSIPoint* where, CameraWindow* window, Object* object);
// The model view's menu for the edited object (may be null).
void ShowModelWindowMenu(OSIPoint* where, ModelWindow* window, Object* object);

// Registers the object menu with the camera view and the two command lists with the start-up
// (before it runs).
void RegisterComposerMenus();
