/*
 * Stores the record and gives the redraw requests empty bodies for derived windows to override.
 */
#include "app/workspace/WorkSpaceWindow.h"

WorkSpaceWindow::WorkSpaceWindow(uint16_t templateId, WorkSpaceWindowParams* record)
    : OSIWindow(templateId, kCloseBox), params(record) {}

void WorkSpaceWindow::DrawNow(int32_t) {}

void WorkSpaceWindow::Invalidate() {}

void WorkSpaceWindow::InvertBrushCircle(float) {}
