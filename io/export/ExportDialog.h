// ExportDialog: the modal window the export command opens before it asks for a file (window
// template 300): the scene as an outline of object names with a type icon each, whose names
// switch objects in and out of the export, and the image exporter and size of object textures.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/image/OSIImage.h"
#include "platform/windows/OSIWindow.h"

class Object;

class ExportDialog : public OSIWindow {
public:
    static constexpr uint16_t kTemplate = 300;
    static constexpr int16_t kIconPicture = 5100;
    static constexpr int32_t kRowHeight = 14;
    enum : int32_t { kScroll = 0, kOutline = 1, kOK = 2, kCancel = 3, kFormat = 4, kSize = 5 };

    // Null when it cannot be made (the template or the icon picture is missing).
    static ExportDialog* Create(int32_t* result);
    explicit ExportDialog(int32_t* result); // throws

    void MouseEvent(OSIEvent& event) override;
    void ControlChanged(OSIEvent& event) override;
    void Resized(OSIEvent* event) override;
    void Draw(OSIEvent& event) override;

    // The left edge of the type's icon in the strip; -1 for a type that is not shown.
    static int32_t IconOffset(uint32_t type);
    // The shown object whose row holds the point (window content coordinates), or null.
    Object* RowAt(OSIPoint point, int32_t* depth, int32_t* top);
    // The name span of a row at the depth: [left, right).
    int32_t NameLeft(int32_t depth) const { return 39 + 8 * depth; }
    int32_t NameRight(Object* object, int32_t depth);
    int32_t ScrollOffset() const { return scroll_; }

private:
    OSIRect OutlineRect() const;
    int32_t CountShown() const;
    void DrawOutline();
    void DrawRow(Object* object, int32_t depth, int32_t top, const OSIRect& area);
    void UpdateScrollBar();

    int32_t* result_;
    std::unique_ptr<OSIImage> icons_;
    int32_t scroll_ = 0;
};
