// The host's single-line edit field: caret and selection, typing and deleting, the clipboard,
// sideways scrolling that keeps the caret in view, and EN_CHANGE to the parent on every change.
#include <algorithm>
#include <map>

#include "platform/host/HostCoreImpl.h"
#include "platform/host/draw/HostCanvas.h"
#include "platform/host/draw/HostFont.h"
#include "platform/host/kernel/HostCodePage.h"

namespace {

constexpr uint32_t kPaper = 0xFFFFFF;
constexpr uint32_t kInk = 0x000000;
constexpr uint32_t kHighlight = 0x000080;
constexpr uint32_t kHighlightInk = 0xFFFFFF;
constexpr int kMargin = 1; // pixels between the field's left edge and the text

// State beside the text, which stays in HostWindow::text. Positions are byte offsets, one byte to
// a character, and anchor may lie on either side of caret.
struct Edit {
    const HostFont* font = nullptr;
    int anchor = 0; // the selection runs between anchor and caret
    int caret = 0;
    int scroll = 0; // pixels of text hidden at the left
    bool focused = false;
    bool dragging = false;
};

// Holds one entry per field, from its first message to WM_DESTROY. Adding or erasing other entries
// of a std::map leaves a reference to this one valid, so EditProc can keep it while it sends
// messages.
std::map<HostWindow*, Edit>& Edits() {
    static std::map<HostWindow*, Edit> edits;
    return edits;
}

bool Down(int vk) {
    return (HostGetKeyState(vk) & 0x8000) != 0;
}

// Client x of the gap before a byte: with 50 pixels of text in front and a scroll of 30, it is 1 +
// 50 - 30 = 21. Without a font all positions share one x.
int TextX(HostWindow* w, const Edit& e, int position) {
    if (!e.font) return kMargin - e.scroll;
    const auto* bytes = reinterpret_cast<const uint8_t*>(w->text.data());
    return kMargin + e.font->TextWidth(bytes, position) - e.scroll;
}

// The position whose gap lies nearest to client x.
int PositionAt(HostWindow* w, const Edit& e, int x) {
    const int length = int(w->text.size());
    int best = 0, bestDistance = 1 << 30;
    for (int p = 0; p <= length; ++p) {
        const int d = std::abs(TextX(w, e, p) - x);
        // The strict comparison gives a tie to the lower position. With characters 10 wide and no
        // scroll the gaps lie at 1, 11 and 21, so x 14 picks position 1 and x 6 picks 0.
        if (d < bestDistance) best = p, bestDistance = d;
    }
    return best;
}

// Scrolls so that the caret lies inside the field, by a quarter of its width at a time, and
// never further than the text needs.
void ShowCaret(HostWindow* w, Edit& e) {
    const int room = std::max(w->client.Width() - 2 * kMargin, 1);
    const int step = std::max(room / 4, 1);
    // Adding the scroll and taking off the margin turns client x into a distance from the start of
    // the text, independent of the present scroll.
    const int caret = TextX(w, e, e.caret) + e.scroll - kMargin;
    const int end = TextX(w, e, int(w->text.size())) + e.scroll - kMargin;
    if (caret < e.scroll)
        e.scroll = std::max(0, caret - step);
    else if (caret > e.scroll + room - 1)
        e.scroll = caret - (room - 1) + step;
    // With room 100 and step 25, a caret at 130 first asks for scroll 130 - 99 + 25 = 56. Text
    // ending at 200 allows that, while text ending at 130 limits it to 31. Text shorter than the
    // field gives 0.
    e.scroll = std::max(0, std::min(e.scroll, end - (room - 1)));
}

void Redraw(HostWindow* w) {
    // Asks for no erasing, since Paint fills the whole client area itself.
    HostInvalidateRect(w, nullptr, false);
}

// The low word of wParam is 0, so the parent tells its fields apart by the window in lParam.
void Changed(HostWindow* w) {
    if (w->parent)
        HostSendMessage(w->parent, WM_COMMAND, uintptr_t(EN_CHANGE) << 16,
                        reinterpret_cast<intptr_t>(w));
}

// Clamps both ends to the text, which lets callers pass caret - 1 or caret + 1 without checking
// the borders.
void Select(HostWindow* w, Edit& e, int anchor, int caret) {
    const int length = int(w->text.size());
    e.anchor = std::clamp(anchor, 0, length);
    e.caret = std::clamp(caret, 0, length);
    ShowCaret(w, e);
    Redraw(w);
}

// Puts the bytes in place of the selection; the caret follows them. False when nothing
// changed.
bool Replace(HostWindow* w, Edit& e, std::string bytes) {
    const int lo = std::min(e.anchor, e.caret), hi = std::max(e.anchor, e.caret);
    // Room is the limit less what stays: 10 bytes with 4 selected keep 6. This function and
    // WM_SETTEXT hold the text within the limit, which keeps the unsigned subtraction from
    // wrapping.
    const size_t room = size_t(kHostEditLimit) - (w->text.size() - size_t(hi - lo));
    if (bytes.size() > room) {
        bytes.resize(room);
        HostBeep();
    }
    // Also reached when the limit cut the new bytes to nothing; the parent then gets no EN_CHANGE.
    if (lo == hi && bytes.empty()) return false;
    w->text.replace(size_t(lo), size_t(hi - lo), bytes);
    Select(w, e, lo + int(bytes.size()), lo + int(bytes.size()));
    // Comes last, so the parent's handler finds the text and caret already updated.
    Changed(w);
    return true;
}

std::string Selected(HostWindow* w, const Edit& e) {
    const int lo = std::min(e.anchor, e.caret), hi = std::max(e.anchor, e.caret);
    return w->text.substr(size_t(lo), size_t(hi - lo));
}

void Copy(HostWindow* w, const Edit& e) {
    // Without a selection, or when the conversion fails, the clipboard keeps its content.
    if (e.anchor == e.caret) return;
    if (const auto utf8 = OSICp1252ToUtf8(Selected(w, e))) HostSetClipboardText(*utf8);
}

// The clipboard's first line; text the code page cannot hold is refused whole.
void Paste(HostWindow* w, Edit& e) {
    std::string utf8 = HostGetClipboardText();
    utf8 = utf8.substr(0, utf8.find_first_of("\r\n"));
    // Drops the control characters left in the line, such as tabs. The cast matters: where char is
    // signed, the bytes of multi-byte UTF-8 characters are negative and would be dropped as well.
    std::erase_if(utf8, [](char ch) { return uint8_t(ch) < 0x20; });
    const std::optional<std::string> bytes = OSIUtf8ToCp1252(utf8);
    if (!bytes) {
        HostBeep();
        return;
    }
    Replace(w, e, *bytes);
}

// The next word boundary from the position in the direction (Ctrl with the arrows).
int WordStep(const std::string& text, int at, int direction) {
    // Only the space separates words, and both directions stop at the start of a word or at an end
    // of the text. In "one two", going left from 7 stops at 4 and then 0; going right from 0 stops
    // at 4.
    const int length = int(text.size());
    auto space = [&](int i) { return text[size_t(i)] == ' '; };
    if (direction < 0) {
        while (at > 0 && space(at - 1))
            --at;
        while (at > 0 && !space(at - 1))
            --at;
    } else {
        while (at < length && !space(at))
            ++at;
        while (at < length && space(at))
            ++at;
    }
    return at;
}

void Key(HostWindow* w, Edit& e, int vk) {
    const bool shift = Down(VK_SHIFT), control = Down(VK_CONTROL);
    const int length = int(w->text.size());
    const int lo = std::min(e.anchor, e.caret), hi = std::max(e.anchor, e.caret);
    // With Shift the anchor stays and the selection grows or shrinks; without it both ends land on
    // the target.
    auto move = [&](int to) { Select(w, e, shift ? e.anchor : to, to); };
    switch (vk) {
    case VK_LEFT:
        // Without Shift or Ctrl, an existing selection collapses to its left end instead of
        // stepping from the caret; VK_RIGHT does the same with the right end.
        if (control)
            move(WordStep(w->text, e.caret, -1));
        else
            move(!shift && lo != hi ? lo : e.caret - 1);
        break;
    case VK_RIGHT:
        if (control)
            move(WordStep(w->text, e.caret, 1));
        else
            move(!shift && lo != hi ? hi : e.caret + 1);
        break;
    case VK_HOME:
        move(0);
        break;
    case VK_END:
        move(length);
        break;
    case VK_BACK:
        // With nothing selected, the byte before the caret becomes the selection for Replace to
        // remove. At the start of the text it stays empty and Replace does nothing.
        if (lo == hi && lo > 0) e.anchor = lo - 1;
        Replace(w, e, {});
        break;
    case VK_DELETE:
        // Shift+Delete cuts; with nothing selected it leaves the text alone and does not delete
        // the next character.
        if (shift) {
            Copy(w, e);
        } else if (lo == hi && hi < length) {
            e.anchor = hi + 1;
        }
        Replace(w, e, {});
        break;
    case VK_INSERT:
        if (control) Copy(w, e);
        if (shift) Paste(w, e);
        break;
    // Virtual-key codes of letters equal their capitals, whatever the state of Shift.
    case 'A':
        if (control) Select(w, e, 0, length);
        break;
    case 'C':
        if (control) Copy(w, e);
        break;
    case 'X':
        if (control) {
            Copy(w, e);
            Replace(w, e, {});
        }
        break;
    case 'V':
        if (control) Paste(w, e);
        break;
    default:
        break;
    }
}

void Paint(HostWindow* w, const Edit& e) {
    HostPaint ps;
    HostDC* dc = HostBeginPaint(w, &ps);
    if (!dc) return;
    HostCanvas canvas(dc);
    const HostRect client = HostGetClientRect(w);
    OSIRect all;
    all.Set(0, 0, client.right, client.bottom);
    canvas.FillRect(all, kPaper);
    if (e.font) {
        // Centres the line vertically; a font taller than the field starts at the top edge
        // instead.
        const int top = std::max(0, (client.bottom - e.font->CellHeight()) / 2);
        const auto* bytes = reinterpret_cast<const uint8_t*>(w->text.data());
        const int length = int(w->text.size());
        canvas.Text(TextX(w, e, 0), top, bytes, length, *e.font, kInk);
        const int lo = std::min(e.anchor, e.caret), hi = std::max(e.anchor, e.caret);
        // The whole text is already drawn in plain ink, so the selection is painted over it: first
        // the band, then its bytes again. It shows only while the field has the focus.
        if (e.focused && lo != hi) {
            const int x0 = TextX(w, e, lo), x1 = TextX(w, e, hi);
            OSIRect band;
            band.Set(x0, top, x1, top + e.font->CellHeight());
            canvas.FillRect(band, kHighlight);
            canvas.Text(x0, top, bytes + lo, hi - lo, *e.font, kHighlightInk);
        }
        if (e.focused) {
            const int x = TextX(w, e, e.caret);
            OSIRect caret;
            caret.Set(x, top, x + 1, top + e.font->CellHeight());
            canvas.FillRect(caret, kInk);
        }
    }
    HostEndPaint(w, &ps);
}

intptr_t EditProc(HostWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Once WM_DESTROY has erased the entry, this procedure hands further messages to the default
    // one.
    auto found = Edits().find(w);
    if (found == Edits().end()) return HostDefWindowProc(w, message, wParam, lParam);
    Edit& e = found->second;
    switch (message) {
    case WM_DESTROY:
        if (HostGetCapture() == w) HostReleaseCapture();
        Edits().erase(found);
        return 0;
    case WM_SETFONT:
        // The field keeps the bare pointer and does not own the font, so the font must outlive its
        // use here.
        e.font = reinterpret_cast<const HostFont*>(wParam);
        ShowCaret(w, e);
        if (lParam) Redraw(w);
        return 0;
    case WM_SETTEXT:
        w->text = lParam ? *reinterpret_cast<const std::string*>(lParam) : std::string();
        if (w->text.size() > size_t(kHostEditLimit)) w->text.resize(size_t(kHostEditLimit));
        // Old positions may lie beyond the new text, so caret, selection and scroll return to the
        // start.
        e.anchor = e.caret = e.scroll = 0;
        Redraw(w);
        Changed(w);
        return 1;
    case EM_SETSEL: {
        const auto start = int(intptr_t(wParam)), end = int(lParam);
        const int length = int(w->text.size());
        // A negative start drops the selection where the caret is, and a negative end means the
        // end of the text, so 0 and -1 select everything.
        if (start < 0)
            Select(w, e, e.caret, e.caret);
        else
            Select(w, e, start, end < 0 ? length : end);
        return 0;
    }
    case EM_GETSEL: {
        const int lo = std::min(e.anchor, e.caret), hi = std::max(e.anchor, e.caret);
        // Start in the low 16 bits, end in the high ones: a selection from 3 to 7 gives
        // 0x00070003.
        return intptr_t(uint32_t(lo) | uint32_t(hi) << 16);
    }
    case WM_SETFOCUS:
        e.focused = true;
        Redraw(w);
        return 0;
    case WM_KILLFOCUS:
        e.focused = e.dragging = false;
        Redraw(w);
        return 0;
    case WM_KEYDOWN:
        Key(w, e, int(wParam));
        return 0;
    case WM_CHAR: {
        const auto byte = uint8_t(wParam);
        // Control codes are not text; deleting is handled under WM_KEYDOWN.
        if (byte >= 0x20 && byte != 0x7F) Replace(w, e, std::string(1, char(byte)));
        return 0;
    }
    case WM_LBUTTONDOWN: {
        if (HostGetFocus() != w) HostSetFocus(w);
        const int at = PositionAt(w, e, HostPointX(lParam));
        Select(w, e, Down(VK_SHIFT) ? e.anchor : at, at);
        e.dragging = true;
        // The capture keeps moves and the release coming here when the pointer leaves the field
        // during a drag.
        HostSetCapture(w);
        return 0;
    }
    case WM_RBUTTONDOWN:
        if (HostGetFocus() != w) HostSetFocus(w);
        return 0;
    case WM_MOUSEMOVE:
        if (e.dragging) Select(w, e, e.anchor, PositionAt(w, e, HostPointX(lParam)));
        return 0;
    case WM_LBUTTONUP:
        // Releases the capture only for a drag begun here, so a stray button release does not end
        // another window's capture.
        if (e.dragging) {
            e.dragging = false;
            HostReleaseCapture();
        }
        return 0;
    case WM_PAINT:
        Paint(w, e);
        return 0;
    default:
        return HostDefWindowProc(w, message, wParam, lParam);
    }
}

// Every window of the class gets its state before its first message.
intptr_t EditClassProc(HostWindow* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // WM_DESTROY is left out so that no entry is created for a window that is going away.
    if (message != WM_DESTROY && !Edits().count(w)) Edits()[w];
    return EditProc(w, message, wParam, lParam);
}

} // namespace

namespace hostcore {
void RegisterHostClasses() {
    HostRegisterClass(kHostEditClass, EditClassProc, kPaper);
}
} // namespace hostcore

void HostSetClipboardText(const std::string& utf8) {
    if (hostcore::gCore) hostcore::gCore->backend->SetClipboard(utf8);
}

std::string HostGetClipboardText() {
    return hostcore::gCore ? hostcore::gCore->backend->GetClipboard() : std::string();
}

// Moves the focus between the visible edit fields below the dialog on Tab, or backwards with
// Shift. True means the key was used up; without any such field it returns false.
bool HostIsDialogMessage(HostWindow* dialog, const HostMsg& msg) {
    using namespace hostcore;
    if (!Live(dialog) || msg.message != WM_KEYDOWN || msg.wParam != uintptr_t(VK_TAB)) return false;
    if (msg.window != dialog && !HostIsChild(dialog, msg.window)) return false;
    // Creation order is the reverse of the z-order the children are kept in.
    std::vector<HostWindow*> stops;
    // The lambda receives itself as an argument in order to recurse; a field is listed before its
    // own descendants.
    auto walk = [&](auto&& self, HostWindow* w) -> void {
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            if ((*it)->className == kHostEditClass && Visible(*it)) stops.push_back(*it);
            self(self, *it);
        }
    };
    walk(walk, dialog);
    if (stops.empty()) return false;
    const auto at = std::find(stops.begin(), stops.end(), gCore->focus);
    const int n = int(stops.size());
    int next = 0;
    // Adding n - 1 steps back without a negative remainder: with three fields, Shift+Tab on index
    // 0 gives (0 + 2) % 3 = 2. When the focus is on none of them, Tab starts at the first and
    // Shift+Tab at the last.
    if (at != stops.end())
        next = (int(at - stops.begin()) + (Down(VK_SHIFT) ? n - 1 : 1)) % n;
    else if (Down(VK_SHIFT))
        next = n - 1;
    HostWindow* target = stops[size_t(next)];
    HostSetFocus(target);
    // Selects all the text so that typing replaces it; the focus messages may have destroyed the
    // field, hence the check.
    if (Live(target)) HostSendMessage(target, EM_SETSEL, 0, -1);
    return true;
}
