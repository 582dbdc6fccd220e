// OSIColor: the byte colour of window drawing, 32-bit pictures and controls, with the
// palette's integer HSL rule, the fixed interface greys and the float/byte conversions.
#pragma once
#include <cstdint>

class OSIColor {
public:
    uint8_t spare = 0; // kept for layout; no colour operation reads it
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    OSIColor() = default;
    ~OSIColor() = default;

    OSIColor& InitRGB(uint8_t red, uint8_t green, uint8_t blue);
    OSIColor& InitPacked(uint32_t packed);

    void Set(uint8_t red, uint8_t green, uint8_t blue);
    // Packed form is 0x00RRGGBB; the top byte is ignored when unpacking, 0 when packing.
    void SetPacked(uint32_t packed);
    uint32_t GetPacked() const;

    // Hue, saturation and lightness each 0..255; the hue circle has six sectors of 43 steps.
    void SetHSL(int16_t h, int16_t s, int16_t l);

    // The fixed greys of the interface: 0 black, 1 grey 100, 2 grey 160, 3 grey 220,
    // 4 grey 130, 5 white, 6 grey 204. Other indexes only clear the spare byte.
    void SetNamed(int32_t grey);

    // Lets the user choose the colour in the colour dialog: true, with the colour stored, when
    // the user confirms; false, the colour unchanged, when the user cancels. Built with the
    // window layer (OSIColorDialog.cpp), which the dialog needs.
    bool PickWithSystemDialog();
};
static_assert(sizeof(OSIColor) == 4);

// Float component to byte: c x 255 truncated towards zero, clamped to 0..255 (NaN gives 0).
uint8_t OSIFloatToByte(float c);
// Byte to float component: byte x (1/255); 255 gives exactly 1.
float OSIByteToFloat(uint8_t byte);
