// The string-list editor: one row per string of a string-list resource, numbered from 0 and
// showing its text in the current language; Enter or a double click edits that text in place,
// N adds an empty string, Backspace deletes the selected one. Closes with the resource.
#pragma once
#include "resedit/OSIResListWindow.h"

class OSIResSTRN;

class OSIResSTRNWindow : public OSIResListWindow {
public:
    static OSIResSTRNWindow* Create(OSIResSTRN* resource);
    explicit OSIResSTRNWindow(OSIResSTRN* resource);

    int32_t CountItems() override;
    void GetItem(int32_t row, int32_t* id, OSIString* name) override;
    void OpenItem(OSIRect& rowRect, int32_t row) override;
    void NewItem() override;
    void DeleteItem(int32_t row) override;

    // Null once the resource has gone.
    OSIResSTRN* Resource() const { return resource_; }

protected:
    void Forget() override;

private:
    OSIResSTRN* resource_;
};
