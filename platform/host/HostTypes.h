// Plain values of the host layer: points, rectangles, the 32-bit pixel buffer every window
// draws into, and the window-message vocabulary (our own constants, Win32 numbering).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct HostPoint {
    int x = 0;
    int y = 0;
    bool operator==(const HostPoint&) const = default;
};

// Right and bottom exclusive.
struct HostRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(HostPoint p) const {
        return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
    }
    void Offset(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    HostRect Intersect(const HostRect& o) const;
    HostRect Union(const HostRect& o) const; // an empty side is ignored
    bool operator==(const HostRect&) const = default;
};

// A 32-bit image, pixels 0x00RRGGBB, rows top to bottom. Stride counts pixels.
struct HostPixels {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint32_t> pixels;

    void Resize(int w, int h, uint32_t fill = 0); // keeps the overlapping top-left part
    uint32_t* Row(int y) { return pixels.data() + size_t(y) * size_t(stride); }
    const uint32_t* Row(int y) const { return pixels.data() + size_t(y) * size_t(stride); }
    uint32_t At(int x, int y) const { return Row(y)[x]; }
    HostRect Bounds() const { return {0, 0, width, height}; }
    void Fill(const HostRect& r, uint32_t rgb);
    // Copies src's rectangle srcRect so that its top-left lands on (dx, dy); clipped to both.
    void Blit(const HostPixels& src, HostRect srcRect, int dx, int dy);
};

// lParam packing of a point: x in the low 16 bits, y in the next 16, both signed.
inline intptr_t HostPackPoint(int x, int y) {
    return intptr_t(uint32_t(uint16_t(int16_t(x))) | (uint32_t(uint16_t(int16_t(y))) << 16));
}
inline int HostPointX(intptr_t l) {
    return int16_t(uint16_t(uint32_t(l) & 0xFFFF));
}
inline int HostPointY(intptr_t l) {
    return int16_t(uint16_t((uint32_t(l) >> 16) & 0xFFFF));
}

// Window messages.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_SETTEXT = 0x000C; // lParam: const std::string* (the new text)
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_SHOWWINDOW = 0x0018;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
constexpr uint32_t WM_SETFONT = 0x0030; // wParam: const HostFont*, lParam: redraw
constexpr uint32_t WM_COPYDATA = 0x004A;
constexpr uint32_t WM_WINDOWPOSCHANGING = 0x0046;
constexpr uint32_t WM_WINDOWPOSCHANGED = 0x0047;
constexpr uint32_t WM_NCCALCSIZE = 0x0083;
constexpr uint32_t WM_NCHITTEST = 0x0084;
constexpr uint32_t WM_NCPAINT = 0x0085;
constexpr uint32_t WM_NCACTIVATE = 0x0086;
constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
constexpr uint32_t WM_NCLBUTTONDBLCLK = 0x00A3;
// Edit field: the selection (EM_GETSEL: low word start, high word end; EM_SETSEL: wParam start,
// lParam end; start 0 and end -1 select all, start -1 removes the selection).
constexpr uint32_t EM_GETSEL = 0x00B0;
constexpr uint32_t EM_SETSEL = 0x00B1;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102; // wParam: one Windows-1252 byte
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_TIMER = 0x0113; // wParam: the timer's id
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_APP = 0x8000;
// Pen tablet messages at their default base.
constexpr uint32_t WT_PACKET = 0x7FF0;
constexpr uint32_t WT_PROXIMITY = 0x7FF5;

// WM_ACTIVATE low word: the window is being deactivated.
constexpr uint32_t WA_INACTIVE = 0;
// WM_COMMAND high word: the edit field's text changed (lParam: the edit field's window).
constexpr uint32_t EN_CHANGE = 0x0300;

// lParam of WM_COPYDATA: cbData bytes at lpData, valid during the call only.
struct HostCopyData {
    uintptr_t dwData = 0;
    uint32_t cbData = 0;
    const void* lpData = nullptr;
};

// WM_NCHITTEST results.
constexpr intptr_t HTERROR = -2;
constexpr intptr_t HTTRANSPARENT = -1;
constexpr intptr_t HTNOWHERE = 0;
constexpr intptr_t HTCLIENT = 1;
constexpr intptr_t HTCAPTION = 2;
constexpr intptr_t HTBOTTOMRIGHT = 17;

// Window placement flags (HostSetWindowPos, WINDOWPOS flags).
constexpr uint32_t SWP_NOSIZE = 0x0001;
constexpr uint32_t SWP_NOMOVE = 0x0002;
constexpr uint32_t SWP_NOZORDER = 0x0004;
constexpr uint32_t SWP_FRAMECHANGED = 0x0020; // recompute the client area
constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
constexpr uint32_t SWP_HIDEWINDOW = 0x0080;

// HostShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// Mouse-message wParam bits.
constexpr uintptr_t MK_LBUTTON = 0x0001;
constexpr uintptr_t MK_RBUTTON = 0x0002;

// Virtual keys.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
