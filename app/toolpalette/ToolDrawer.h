// ToolDrawer: a tool that stands for a group of member tools behind one palette button. The
// button shows the current member, and every tool operation a view or the palette sends goes
// to it. The members are reached through the pop-up row the tool palette opens beside the
// button and through the drawer's own palette window, torn off from that row; whether that
// palette is open, and where, is kept in the document as a TOOL record.
#pragma once
#include "app/tools/Tool.h"

class OSIWindow;
class ToolDrawerPalette;

class ToolDrawer : public Tool {
public:
    static constexpr OSIType kRecordTag = "TOOL"_4cc;
    // Tag, length, id, open flag, position.
    static constexpr int32_t kRecordSize = 20;
    // What the record holds after the id.
    static constexpr int32_t kStateSize = 8;

    ToolDrawer() = default;
    // Closes the palette first.
    ~ToolDrawer() override;

    [[nodiscard]] OSIErr WriteState(OSIFile* stream, int32_t* size) override;
    // Reads the open flag and the position (8 bytes); a shorter record is passed over. The
    // palette is not opened here.
    [[nodiscard]] OSIErr ReadState(OSIFile* stream, int32_t size) override;
    bool IsDrawer() override { return true; }
    // Deletes the palette window and forgets that it was open and where.
    void ClosePalette() override;
    // The tool becomes a member; the first member added stays current.
    void AddMember(Tool* tool) override;
    // The current member (the drawer itself before it has one).
    Tool* ActiveTool() override { return currentMember ? currentMember : this; }
    // Makes the tool the current member and redraws the palette at once.
    void SetActiveTool(Tool* tool) override;
    void IconSizeChanged() override;
    // Opens the palette where it was when it is meant to be open.
    void ShowPalette() override;
    // Removes the window; the open flag and the position stay.
    void HidePalette() override;

    // Everything below goes to the current member.
    int32_t AcceptsObject(Object* object) override;
    int32_t NeedsKeyFrame() override;
    int32_t OpenOptions() override;
    int32_t HasOptions() override;
    int32_t Activate() override;
    int32_t Deactivate() override;
    int32_t MouseDown(ToolContext* context) override;
    int32_t MouseStill(ToolContext* context) override;
    int32_t MouseDrag(ToolContext* context) override;
    int32_t MouseUp(ToolContext* context) override;
    int32_t Idle(ToolContext* context) override;
    int32_t ReservedEvent(void* data) override;
    int32_t BrushCircle(ToolContext* context, OSIMatrix& matrix) override;
    int32_t UsesSnaps() override;
    void DrawFeedback(OSIContext* drawing, ToolContext* context) override;
    [[nodiscard]] OSIErr ReplayStep(OSIFile* stream, int32_t size, ToolContext* context) override;
    [[nodiscard]] OSIErr ReplayContinue(OSIFile* stream, int32_t size,
                                        ToolContext* context) override;
    [[nodiscard]] OSIErr ReplayEnd(OSIFile* stream, int32_t size, ToolContext* context) override;
    [[nodiscard]] OSIErr EditStep(OSIFile* stream, int32_t position) override;
    [[nodiscard]] OSIErr DescribeStep(OSIFile* stream, int32_t size, OSIString& text) override;
    OSIImage* DrawIcon(int32_t flags, OSIRect& rect) override;
    OSIPoint& IconSize(OSIPoint& size) override;
    OSIString& GetName(OSIString& text) override;
    OSIPoint& ButtonAdvance(OSIPoint& advance) override;

    // Opens the palette with its content origin at the screen point (or moves the open one
    // there and brings it to the front); the first opening marks the document modified.
    void OpenPalette(OSIPoint point);

    // The members' row, shared by the palette and the pop-up: each member's cell is its icon
    // size, left to right from (0, 0).
    OSIPoint MemberRowSize();
    Tool* MemberAt(OSIPoint point);
    // The member's place in the list, or -1; and the other way.
    int32_t MemberIndex(const Tool* member) const;
    Tool* MemberAtIndex(int32_t index) const;
    // Draws every member's button with the flags (plus the pressed look for `pressed`),
    // drawing open.
    void DrawMemberRow(OSIWindow& window, int32_t flags, const Tool* pressed);

    int32_t paletteOpen = 0;
    OSIPoint palettePosition;
    ToolDrawerPalette* palette = nullptr;
    Tool* members = nullptr;
    Tool* currentMember = nullptr;
};
