// The resource editor's lists of one resource type each: window templates ("WINDs"), string
// lists ("STRNs") and pictures ("PICTs"). A row is the i-th resource of the type in the store's
// order; every operation looks it up again, so no list holds a resource between events.
#pragma once
#include <cstdint>

#include "platform/types/OSITypes.h"
#include "resedit/OSIResListWindow.h"

class OSIResource;

// What the three lists share: rows, renaming and deleting.
class OSIResTypeList : public OSIResListWindow {
public:
    int32_t CountItems() override;
    void GetItem(int32_t row, int32_t* id, OSIString* name) override;
    // Renames in place; the resource is dirty at once, whatever the dialog does.
    void EditItemName(OSIEvent& event, OSIRect& rowRect, int32_t row) override;
    void DeleteItem(int32_t row) override;
    OSIType Type() const { return type_; }

protected:
    explicit OSIResTypeList(OSIType type) : type_(type) {}
    OSIResource* Item(int32_t row) const;
    // Asks for a new id in place and takes it when no resource of the type has it, it lies in
    // 1..9999 and differs from the old one; else a beep.
    void EditID(OSIRect& rowRect, int32_t row);
    // A new resource of the type with the next free id, dirty and in every language.
    template <class T> void AddResource();

private:
    OSIType type_;
};

class OSIResWINDList : public OSIResTypeList {
public:
    static OSIResWINDList* Create();
    OSIResWINDList();
    // Dirty, then the layout editor.
    void OpenItem(OSIRect& rowRect, int32_t row) override;
    void EditItemID(OSIEvent& event, OSIRect& rowRect, int32_t row) override;
    void NewItem() override;
};

class OSIResSTRNList : public OSIResTypeList {
public:
    static OSIResSTRNList* Create();
    OSIResSTRNList();
    // Dirty, then the string-list editor.
    void OpenItem(OSIRect& rowRect, int32_t row) override;
    void EditItemID(OSIEvent& event, OSIRect& rowRect, int32_t row) override;
    void NewItem() override;
};

// Pictures are only viewed, renamed and deleted: no new ones, no new ids.
class OSIResPICTList : public OSIResTypeList {
public:
    static OSIResPICTList* Create();
    OSIResPICTList();
    // The viewer; the dirty flag stays as it was.
    void OpenItem(OSIRect& rowRect, int32_t row) override;
};
