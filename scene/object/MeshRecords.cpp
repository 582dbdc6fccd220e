// List frees of the mesh records.
#include "scene/object/MeshRecords.h"

namespace {
template <class T> void FreeList(T** head) {
    T* p = *head;
    while (p) {
        T* next = p->next;
        delete p;
        p = next;
    }
    *head = nullptr;
}
} // namespace

void VertexListFree(MeshVertex** head) {
    FreeList(head);
}
void FaceListFree(MeshFace** head) {
    FreeList(head);
}
void ProxyFaceListFree(ProxyFace** head) {
    FreeList(head);
}
void EdgeListFree(MeshEdge** head) {
    FreeList(head);
}
