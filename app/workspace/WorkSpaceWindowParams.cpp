/*
 * Keeps the two global lists of window records, which records join in their constructors and leave
 * in their destructors. Both lists are linked through next, so a record can be on only one of
 * them.
 */
#include "app/workspace/WorkSpaceWindowParams.h"

#include "app/workspace/WorkSpaceWindow.h"
#include "platform/types/OSICreate.h"
#include "scene/document/Project.h"

namespace {
WorkSpaceWindowParams* gModelList = nullptr;
WorkSpaceWindowParams* gCameraList = nullptr;

void LinkAtHead(WorkSpaceWindowParams*& head, WorkSpaceWindowParams* record) {
    record->next = head;
    head = record;
}

void Unlink(WorkSpaceWindowParams*& head, WorkSpaceWindowParams* record) {
    // Walks the links instead of the records, so removing the head needs no special case. A record
    // that is not found changes nothing.
    for (WorkSpaceWindowParams** link = &head; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            record->next = nullptr;
            return;
        }
    }
}
} // namespace

WorkSpaceWindowParams::WorkSpaceWindowParams() {
    SetDocumentModified();
}

WorkSpaceWindowParams::~WorkSpaceWindowParams() {
    // The derived destructors have already closed the window, so for their records this finds null
    // and deletes nothing.
    CloseWindow();
    SetDocumentModified();
}

void WorkSpaceWindowParams::CloseWindow() {
    delete window;
    window = nullptr;
}

ModelWindowParams* ModelWindowParams::Create() {
    return OSICreate<ModelWindowParams>();
}

WorkSpaceWindowParams* ModelWindowParams::First() {
    return gModelList;
}

ModelWindowParams::ModelWindowParams() {
    LinkAtHead(gModelList, this);
}

ModelWindowParams::~ModelWindowParams() {
    Unlink(gModelList, this);
    CloseWindow();
}

CameraWindowParams* CameraWindowParams::Create() {
    return OSICreate<CameraWindowParams>();
}

WorkSpaceWindowParams* CameraWindowParams::First() {
    return gCameraList;
}

CameraWindowParams::CameraWindowParams() {
    LinkAtHead(gCameraList, this);
}

CameraWindowParams::~CameraWindowParams() {
    Unlink(gCameraList, this);
    CloseWindow();
}

void DeleteAllWindowParams() {
    // Each destructor unlinks its record and so moves the head on, which is what ends the loop.
    while (gModelList)
        delete gModelList;
    while (gCameraList)
        delete gCameraList;
}
