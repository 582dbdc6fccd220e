// ShaderElementWindow: the base of every element options window. It places the window by its
// nesting depth, draws the 128 x 128 preview of the element, keeps the chain of nested windows,
// makes one undo step of everything edited while a top-level window is open (recorded as it
// closes; no journal step stays open meanwhile), and handles the
// controls every such window shares (close, open / replace / amount of sub-element k).
//
// Top-level windows open at the same time on one object share one undo step, which ends when
// the last of them closes; a top-level window on another object ends the open step first.
//
// A window never outlives what it points at: when its element is deleted (replaced through a
// pop-up, a material read or undone) or its parent window goes, it lets go of them at once,
// draws and edits nothing more, and closes at the next turn of the main loop.
#pragma once
#include <cstdint>

#include "platform/windows/OSIWindow.h"

class Object;
class OSIImage;
class ShaderElement;

// Control ids shared by the options windows.
constexpr int32_t kOptClose = 0;
constexpr int32_t kOptPreview = 1;
constexpr int32_t kOptFirstParameter = 10;
constexpr int32_t kOptOpenSub = 100;   // + k
constexpr int32_t kOptPopUpSub = 200;  // + k
constexpr int32_t kOptAmountSub = 300; // + k

class ShaderElementWindow : public OSIWindow {
public:
    // Throws when the template or the preview image cannot be had (nothing is left open).
    ShaderElementWindow(uint16_t templateId, ShaderElement* element, int32_t depth,
                        ShaderElementWindow* parent);
    ~ShaderElementWindow() override;

    void Draw(OSIEvent& event) override;
    void ControlChanged(OSIEvent& event) override;

    // Computes and draws the preview in control 1's rectangle, then the extras; drawing must
    // be open.
    void DrawPreview();
    // This window's preview and every parent's up the chain, each in its own drawing bracket.
    void RedrawChain();
    virtual void DrawExtras() {}

    int32_t Depth() const { return depth_; }
    ShaderElementWindow* Parent() const { return parent_; }
    // Null once the element has gone.
    ShaderElement* Element() const { return element_; }

    // Every window showing the element lets go of it and closes; called as an element is
    // deleted.
    static void ElementDeleted(const ShaderElement* element);
    // The open windows, newest first (tests and the shutdown check).
    static ShaderElementWindow* FirstOpen() { return sOpen; }
    ShaderElementWindow* NextOpen() const { return nextOpen_; }

protected:
    // The slot of sub-element k, or null when the element has none.
    virtual ShaderElement** SubSlot(int32_t) { return nullptr; }
    // A parameter control changed: reads it into the element; true when that is a change.
    virtual bool ParameterChanged(int32_t, OSIControl*) { return false; }
    // After a change: the previews of the chain and the current workspace redrawn.
    void Changed();

    // Pop-up 200 + k and amount 300 + k from sub-element k; call inside a drawing bracket.
    void ShowSubElement(int32_t k);
    // Control values by id; a control the template lacks is skipped (0 read back).
    void SetIntValue(int32_t id, int32_t value);
    void SetFloatValue(int32_t id, float value);
    int32_t IntValue(int32_t id) const;
    float FloatValue(int32_t id) const;
    // The float value of a control (the one an event names); 0 for none.
    static float FloatOf(OSIControl* control);
    // The common end of a subclass constructor: title (when given) and showing the window.
    void Present(bool withTitle);

private:
    void LetGo();

    OSIImage* band_ = nullptr; // one 128 x 32 band of the preview at a time
    int32_t depth_;
    ShaderElementWindow* parent_;
    ShaderElement* element_;
    int32_t undoStep_ = 0; // the top-level undo step this window takes part in, 0 for none
    ShaderElementWindow* nextOpen_ = nullptr;
    static inline ShaderElementWindow* sOpen = nullptr;
};
