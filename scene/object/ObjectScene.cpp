// The scene lists (root, children, flat, selection), the canonical sort, lookup by id and the
// world matrix of the hierarchy.
#include <algorithm>
#include <new>
#include <vector>

#include "scene/object/InfoWindowOpener.h"
#include "scene/object/Object.h"
#include "scene/object/ScenePickTree.h"

Object* Object::sRoot = nullptr;
Object* Object::sLastRoot = nullptr;
Object* Object::sFlat = nullptr;
Object* Object::sSelection = nullptr;

void Object::AddToScene() {
    parent_ = nullptr;
    nextSibling_ = nullptr;
    const bool ends = sLastRoot && !sLastRoot->parent_ && !sLastRoot->nextSibling_;
    Object** link = ends ? &sLastRoot->nextSibling_ : &sRoot;
    while (*link)
        link = &(*link)->nextSibling_;
    *link = this;
    sLastRoot = this;
}

void Object::Unlink() {
    if (sLastRoot == this) sLastRoot = nullptr;
    if (parent_ && parent_->lastChild_ == this) parent_->lastChild_ = nullptr;
    Object** link = parent_ ? &parent_->firstChild_ : &sRoot;
    while (*link && *link != this)
        link = &(*link)->nextSibling_;
    if (*link == this) {
        *link = nextSibling_;
        nextSibling_ = nullptr;
    }
    parent_ = nullptr;
}

void Object::AddChild(Object* child) {
    child->parent_ = this;
    child->nextSibling_ = nullptr;
    const bool ends = lastChild_ && lastChild_->parent_ == this && !lastChild_->nextSibling_;
    Object** link = ends ? &lastChild_->nextSibling_ : &firstChild_;
    while (*link)
        link = &(*link)->nextSibling_;
    *link = child;
    lastChild_ = child;
}

void Object::AppendToFlatList(Object* first, Object** tail) {
    for (Object* o = first; o; o = o->nextSibling_) {
        o->nextFlat_ = nullptr;
        if (*tail)
            (*tail)->nextFlat_ = o;
        else
            sFlat = o;
        *tail = o;
        AppendToFlatList(o->firstChild_, tail);
    }
}

void Object::BuildFlatList() {
    sFlat = nullptr;
    Object* tail = nullptr;
    AppendToFlatList(sRoot, &tail);
}

bool Object::IsInScene(const Object* object) {
    BuildFlatList();
    for (Object* o = sFlat; o; o = o->nextFlat_) {
        if (o == object) return true;
    }
    return false;
}

Object* Object::FindById(int32_t id) {
    BuildFlatList();
    for (Object* o = sFlat; o; o = o->nextFlat_) {
        if (o->id_ == id) return o;
    }
    return nullptr;
}

int32_t Object::SortKey(OSIType type) {
    static constexpr struct {
        OSIType type;
        int32_t key;
    } kKeys[] = {
        {"PROJ"_4cc, 0},   {"WRLD"_4cc, 1},   {"CAMF"_4cc, 2},  {"CAMR"_4cc, 3},  {"CAMT"_4cc, 4},
        {"CAMI"_4cc, 5},   {"CAM "_4cc, 6},   {"LIGP"_4cc, 7},  {"LIGR"_4cc, 8},  {"LIGS"_4cc, 9},
        {"MESH"_4cc, 10},  {"BSPH"_4cc, 11},  {"WAX "_4cc, 12}, {"TIN "_4cc, 13}, {"VSMO"_4cc, 14},
        {"SHDR"_4cc, 998}, {"IMAG"_4cc, 999},
    };
    for (const auto& k : kKeys) {
        if (k.type == type) return k.key;
    }
    return 1000;
}

int Object::CompareOrder(const Object* a, const Object* b) {
    const int32_t ka = SortKey(a->type_), kb = SortKey(b->type_);
    if (ka != kb) return ka < kb ? -1 : 1;
    const int c = a->name.Compare(b->name);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void Object::SortChildren(Object** head) {
    // A bubble sort that exchanges only on a strict "greater" is stable, so a stable sort of a
    // table of the list orders it the same in n log n; the bubble pass then finds it sorted (or,
    // without memory for the table, sorts it in place).
    std::vector<Object*> list;
    try {
        for (Object* o = *head; o; o = o->nextSibling_)
            list.push_back(o);
    } catch (const std::bad_alloc&) {
        list.clear();
    }
    if (!list.empty()) {
        std::stable_sort(list.begin(), list.end(),
                         [](const Object* a, const Object* b) { return CompareOrder(a, b) < 0; });
        Object** link = head;
        for (Object* o : list) {
            *link = o;
            link = &o->nextSibling_;
        }
        *link = nullptr;
    }
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (Object** link = head; *link && (*link)->nextSibling_; link = &(*link)->nextSibling_) {
            Object* a = *link;
            Object* b = a->nextSibling_;
            if (CompareOrder(a, b) > 0) {
                a->nextSibling_ = b->nextSibling_;
                b->nextSibling_ = a;
                *link = b;
                exchanged = true;
            }
        }
    }
    for (Object* o = *head; o; o = o->nextSibling_)
        SortChildren(&o->firstChild_);
}

void Object::SortScene() {
    SortChildren(&sRoot);
}

void Object::DeleteScene() {
    if (InfoWindowOpener* opener = GetInfoWindowOpener()) opener->SceneDeleting();
    SortChildren(&sRoot);
    while (sRoot)
        delete sRoot;
    ScenePickTree::Shared().Clear(); // nothing of the scene is left to pick
}

bool Object::InSelectionList() const {
    for (Object* o = sSelection; o; o = o->nextSelected_) {
        if (o == this) return true;
    }
    return false;
}

void Object::AddToSelection(Object* object) {
    if (object->InSelectionList()) return;
    object->nextSelected_ = nullptr;
    Object** link = &sSelection;
    while (*link)
        link = &(*link)->nextSelected_;
    *link = object;
}

void Object::RemoveFromSelection(Object* object) {
    Object** link = &sSelection;
    while (*link && *link != object)
        link = &(*link)->nextSelected_;
    if (*link == object) *link = object->nextSelected_;
    object->nextSelected_ = nullptr;
}

OSIMatrix Object::GetWorldMatrix() {
    OSIMatrix m = GetLocalMatrix();
    for (Object* a = parent_; a; a = a->parent_) {
        const OSIMatrix local = a->GetLocalMatrix();
        local.Multiply(m, m);
    }
    return m;
}

OSIMatrix Object::GetParentWorldMatrix() {
    OSIMatrix m;
    m.SetIdentity();
    for (Object* a = parent_; a; a = a->parent_) {
        const OSIMatrix local = a->GetLocalMatrix();
        local.Multiply(m, m);
    }
    return m;
}

OSIVector3 MatrixTransformPoint(const OSIMatrix& m, const OSIVector3& p) {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
            m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}
