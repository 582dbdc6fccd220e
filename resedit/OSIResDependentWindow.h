// The base of the resource editor's windows that work on records they do not own (the layout
// editor and its dialogs): each closes once, by its own posted close, when it is done or when
// one of those records goes away.
#pragma once
#include <initializer_list>

#include "platform/windows/OSIWindow.h"
#include "resedit/OSIResDependents.h"

class OSIResDependentWindow : public OSIWindow, public OSIResDependent {
public:
    // The close box closes without writing anything back.
    void CloseRequest(OSIEvent& event) override;
    bool IsClosing() const { return closing_; }

protected:
    OSIResDependentWindow(uint16_t templateId, uint32_t flags,
                          std::initializer_list<const void*> keys);
    // Posts the window's deletion once; later calls do nothing.
    void Close();
    // Drops the subclass's pointers into the editor's records.
    virtual void Forget() = 0;
    void LoseDependency() override;

private:
    bool closing_ = false;
};
