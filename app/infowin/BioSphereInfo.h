// The BioSphere's properties window (the shared pages plus its lattice size) and the numeric
// window of one of its blob elements.
#pragma once
#include <array>

#include "app/infowin/ObjectInfo.h"

class BioSphere;
struct OvalElement;

class BioSphereInfo : public ObjectInfo {
public:
    static constexpr uint16_t kTemplate = 4003;
    explicit BioSphereInfo(Object* sphere);
    void ControlChanged(OSIEvent& event) override;

    const std::array<int32_t, 3>& OldGridSize() const { return oldGridSize_; }

protected:
    void StorePages() override;
    std::span<const UndoSpec> UndoRecords() const override;

private:
    // The typed lattice size, each axis within what a BioSphere may have; a lattice it may not
    // have in all is refused with a beep (the size stays).
    void ReadGridSize();
    // The new lattice size into the object, with the workspace's notes on both sides (the
    // lattice chunk itself is among UndoRecords). Always 0.
    [[nodiscard]] OSIErr StoreGridSize();
    bool GridChanged() const { return newGridSize_ != oldGridSize_; }

    std::array<int32_t, 3> oldGridSize_{};
    std::array<int32_t, 3> newGridSize_{};
};

// Shows and edits one element's centre, direction, radius, energy and oblateness; the values go
// into the object only on OK. The window holds the element by position check: an element no
// longer in its object's list (removed by another tool, or the scene deleted) is forgotten and
// the window closes without storing.
class BioSphereElementInfo : public OSIWindow, public InfoWindowList {
public:
    static constexpr uint16_t kTemplate = 6012;
    // The window, shown; null when it cannot be built.
    static BioSphereElementInfo* Create(BioSphere* object, OvalElement* element);
    BioSphereElementInfo(BioSphere* object, OvalElement* element);

    void ControlChanged(OSIEvent& event) override;
    void LoadValues();
    void StoreValues();
    // The element, or null once it has left its object (the pointer is then dropped).
    OvalElement* Element();

protected:
    void LetGo() override;

private:
    BioSphere* object_;
    OvalElement* element_;
    bool closing_ = false;
};
