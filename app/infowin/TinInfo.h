// The properties window of a Tin. It is built on the object window only to refuse: the
// construction always ends in an exception, so a Tin shows no properties window.
#pragma once
#include "app/infowin/ObjectInfo.h"

class TinInfo : public ObjectInfo {
public:
    static constexpr uint16_t kTemplate = 4001;
    // Reports 19248 (through the base) without a keyframe at the current time; throws in
    // every case.
    explicit TinInfo(Object* tin);
    // OK and Cancel close the window and repaint the views; other items do nothing.
    void ControlChanged(OSIEvent& event) override;

protected:
    void StorePages() override {}
    std::span<const UndoSpec> UndoRecords() const override { return {}; }
};
