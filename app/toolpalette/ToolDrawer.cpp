/*
 * Holds a linked list of member tools and one current member, and passes the tool operations on to
 * that member. The list also serves as a row of icons from left to right; sizing, hit testing and
 * drawing all step through it by the members' own icon widths, so they agree on where each member
 * lies. The open flag and the position outlive the palette window: HidePalette and ShowPalette
 * take the window away and bring it back, while ClosePalette forgets both. WriteState and
 * ReadState carry the two values through the document, and ShowPalette acts on them later.
 */
#include "app/toolpalette/ToolDrawer.h"

#include "app/toolpalette/ToolDrawerPalette.h"
#include "platform/io/OSIFile.h"
#include "scene/document/Project.h"

ToolDrawer::~ToolDrawer() {
    ClosePalette();
}

OSIErr ToolDrawer::WriteState(OSIFile* stream, int32_t* size) {
    // Added to the caller's total rather than set; with a null stream the call only measures.
    if (size) *size += kRecordSize;
    if (!stream) return kOSINoErr;
    if (OSIErr err = stream->WriteLong(int32_t(kRecordTag))) return err;
    // The length leaves out the tag and the length itself: 20 - 8 = 12 bytes, made up of the id
    // (4), the flag (4) and two coordinates (2 each).
    if (OSIErr err = stream->WriteLong(kRecordSize - 8)) return err;
    if (OSIErr err = stream->WriteLong(int32_t(id))) return err;
    if (OSIErr err = stream->WriteLong(paletteOpen)) return err;
    if (OSIErr err = stream->WriteShort(palettePosition.h)) return err;
    return stream->WriteShort(palettePosition.v);
}

OSIErr ToolDrawer::ReadState(OSIFile* stream, int32_t size) {
    // Reading past a short record would take the next record's bytes for these.
    if (size < kStateSize) return kOSINoErr;
    // Read into locals first, so a failure part way leaves the flag and the position as they were.
    uint32_t open = 0;
    uint16_t h = 0, v = 0;
    if (OSIErr err = stream->ReadLong(&open)) return err;
    if (OSIErr err = stream->ReadShort(&h)) return err;
    if (OSIErr err = stream->ReadShort(&v)) return err;
    paletteOpen = open != 0 ? 1 : 0;
    // The casts bring back the sign of a coordinate read as unsigned: 0xFFF6 becomes -10.
    palettePosition.Set(int16_t(h), int16_t(v));
    return kOSINoErr;
}

void ToolDrawer::ClosePalette() {
    HidePalette();
    paletteOpen = 0;
    palettePosition.Set(0, 0);
}

void ToolDrawer::AddMember(Tool* tool) {
    if (!tool) return;
    tool->owner = this;
    members = AppendToList(members, tool);
    // The list's head, not the new tool: after adding A and then B, A is current. Adding a member
    // therefore also drops any later choice made with SetActiveTool.
    currentMember = members;
}

void ToolDrawer::SetActiveTool(Tool* tool) {
    currentMember = tool;
    if (palette) palette->DrawNow();
}

void ToolDrawer::IconSizeChanged() {
    if (palette) palette->FitToMembers();
}

void ToolDrawer::ShowPalette() {
    // The flag is already set here, so OpenPalette brings the window back without marking the
    // document modified.
    if (paletteOpen) OpenPalette(palettePosition);
}

void ToolDrawer::HidePalette() {
    // Deleting null does nothing, so this may be called with no window open.
    delete palette; // clears `palette`
    palette = nullptr;
}

void ToolDrawer::OpenPalette(OSIPoint point) {
    palettePosition = point;
    if (palette) {
        palette->MoveTo(palettePosition);
        palette->Select();
    } else {
        palette = ToolDrawerPalette::Create(palettePosition, this);
    }
    // Only the change from closed to open counts as an edit; moving an open palette through this
    // call does not mark the document.
    if (paletteOpen == 0) {
        paletteOpen = 1;
        SetDocumentModified();
    }
}

// Widths add up, but the height is the last member's, so the row relies on its members sharing one
// height. Three icons of 32 by 32 give 96 by 32.
OSIPoint ToolDrawer::MemberRowSize() {
    OSIPoint row;
    for (Tool* m = members; m; m = m->nextInList) {
        OSIPoint size;
        m->IconSize(size);
        row.h = int16_t(row.h + size.h);
        row.v = size.v;
    }
    return row;
}

// The point is relative to the row's top left corner. With icons 32 wide, x = 40 falls in the
// second cell, which starts at 32; a point outside the cells gives null.
Tool* ToolDrawer::MemberAt(OSIPoint point) {
    int16_t left = 0;
    for (Tool* m = members; m; m = m->nextInList) {
        OSIPoint size;
        m->IconSize(size);
        OSIRect cell;
        cell.Set(left, 0, left + size.h, size.v);
        if (point.InRect(cell)) return m;
        left = int16_t(left + size.h);
    }
    return nullptr;
}

// Null matches no entry and so gives -1, which MemberAtIndex turns back into null.
int32_t ToolDrawer::MemberIndex(const Tool* member) const {
    int32_t i = 0;
    for (const Tool* m = members; m; m = m->nextInList, ++i)
        if (m == member) return i;
    return -1;
}

Tool* ToolDrawer::MemberAtIndex(int32_t index) const {
    Tool* m = members;
    for (int32_t i = 0; m && i < index; ++i)
        m = m->nextInList;
    // A negative index never enters the loop and would leave the first member in m, hence the
    // test; an index past the end has already run m to null.
    return index >= 0 ? m : nullptr;
}

void ToolDrawer::DrawMemberRow(OSIWindow& window, int32_t flags, const Tool* pressed) {
    int16_t left = 0;
    for (Tool* m = members; m; m = m->nextInList) {
        OSIRect source;
        const OSIImage* image = m->DrawIcon(m == pressed ? flags | kIconPressed : flags, source);
        OSIPoint size;
        m->IconSize(size);
        if (image) {
            OSIRect dest;
            dest.Set(left, 0, left + source.right, source.bottom);
            window.DrawImage(image, source, dest);
        }
        // Advances even when a member has no image, so that the later icons stay in the cells
        // MemberAt tests.
        left = int16_t(left + size.h);
    }
}

// ---- Forwarded to the current member; the base behaviour before there is one ----

int32_t ToolDrawer::AcceptsObject(Object* object) {
    // The qualified Tool:: call runs the base version itself; a plain call would come back to this
    // override without end. The same holds for the forwards below.
    return currentMember ? currentMember->AcceptsObject(object) : Tool::AcceptsObject(object);
}
int32_t ToolDrawer::NeedsKeyFrame() {
    return currentMember ? currentMember->NeedsKeyFrame() : Tool::NeedsKeyFrame();
}
int32_t ToolDrawer::OpenOptions() {
    return currentMember ? currentMember->OpenOptions() : Tool::OpenOptions();
}
int32_t ToolDrawer::HasOptions() {
    return currentMember ? currentMember->HasOptions() : Tool::HasOptions();
}
int32_t ToolDrawer::Activate() {
    return currentMember ? currentMember->Activate() : Tool::Activate();
}
int32_t ToolDrawer::Deactivate() {
    return currentMember ? currentMember->Deactivate() : Tool::Deactivate();
}
int32_t ToolDrawer::MouseDown(ToolContext* c) {
    return currentMember ? currentMember->MouseDown(c) : Tool::MouseDown(c);
}
int32_t ToolDrawer::MouseStill(ToolContext* c) {
    return currentMember ? currentMember->MouseStill(c) : Tool::MouseStill(c);
}
int32_t ToolDrawer::MouseDrag(ToolContext* c) {
    return currentMember ? currentMember->MouseDrag(c) : Tool::MouseDrag(c);
}
int32_t ToolDrawer::MouseUp(ToolContext* c) {
    return currentMember ? currentMember->MouseUp(c) : Tool::MouseUp(c);
}
int32_t ToolDrawer::Idle(ToolContext* c) {
    return currentMember ? currentMember->Idle(c) : Tool::Idle(c);
}
int32_t ToolDrawer::ReservedEvent(void* data) {
    return currentMember ? currentMember->ReservedEvent(data) : Tool::ReservedEvent(data);
}
int32_t ToolDrawer::BrushCircle(ToolContext* c, OSIMatrix& m) {
    return currentMember ? currentMember->BrushCircle(c, m) : Tool::BrushCircle(c, m);
}
int32_t ToolDrawer::UsesSnaps() {
    return currentMember ? currentMember->UsesSnaps() : Tool::UsesSnaps();
}
void ToolDrawer::DrawFeedback(OSIContext* drawing, ToolContext* c) {
    // Without a current member nothing is drawn.
    if (currentMember) currentMember->DrawFeedback(drawing, c);
}
OSIErr ToolDrawer::ReplayStep(OSIFile* f, int32_t size, ToolContext* c) {
    return currentMember ? currentMember->ReplayStep(f, size, c) : Tool::ReplayStep(f, size, c);
}
OSIErr ToolDrawer::ReplayContinue(OSIFile* f, int32_t size, ToolContext* c) {
    return currentMember ? currentMember->ReplayContinue(f, size, c)
                         : Tool::ReplayContinue(f, size, c);
}
OSIErr ToolDrawer::ReplayEnd(OSIFile* f, int32_t size, ToolContext* c) {
    return currentMember ? currentMember->ReplayEnd(f, size, c) : Tool::ReplayEnd(f, size, c);
}
OSIErr ToolDrawer::EditStep(OSIFile* f, int32_t position) {
    return currentMember ? currentMember->EditStep(f, position) : Tool::EditStep(f, position);
}
OSIErr ToolDrawer::DescribeStep(OSIFile* f, int32_t size, OSIString& text) {
    return currentMember ? currentMember->DescribeStep(f, size, text)
                         : Tool::DescribeStep(f, size, text);
}
OSIImage* ToolDrawer::DrawIcon(int32_t flags, OSIRect& rect) {
    return currentMember ? currentMember->DrawIcon(flags, rect) : Tool::DrawIcon(flags, rect);
}
OSIPoint& ToolDrawer::IconSize(OSIPoint& size) {
    return currentMember ? currentMember->IconSize(size) : Tool::IconSize(size);
}
// Gives the current member's name; the palette's title uses CopyName to get the drawer's own.
OSIString& ToolDrawer::GetName(OSIString& text) {
    return currentMember ? currentMember->GetName(text) : Tool::GetName(text);
}
OSIPoint& ToolDrawer::ButtonAdvance(OSIPoint& advance) {
    return currentMember ? currentMember->ButtonAdvance(advance) : Tool::ButtonAdvance(advance);
}
