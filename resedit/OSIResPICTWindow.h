// The picture viewer: one picture resource at its natural size, centred in 64 pixels along a
// side shorter than that. Closes with the resource.
#pragma once
#include "platform/types/OSIPoint.h"
#include "resedit/OSIResDependentWindow.h"

class OSIResPICT;

class OSIResPICTWindow : public OSIResDependentWindow {
public:
    static constexpr uint32_t kFlags = 0x1408;
    static constexpr int32_t kMinSide = 64;

    static OSIResPICTWindow* Create(OSIResPICT* resource);
    explicit OSIResPICTWindow(OSIResPICT* resource);

    void Draw(OSIEvent& event) override;
    // Where the picture goes in the content.
    OSIRect PictureRect() const;
    OSIResPICT* Resource() const { return resource_; }

protected:
    void Forget() override;

private:
    OSIResPICT* resource_;
};
