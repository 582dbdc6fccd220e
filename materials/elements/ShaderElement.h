// ShaderElement: one node of a material channel's tree. Gives a colour at a surface point from
// its texture coordinates and the painted vertex colour; reads and writes the element chunk.
#pragma once
#include <cstdint>

#include "platform/io/OSIFile.h"
#include "platform/types/OSICreate.h"
#include "platform/types/OSIFloatColor.h"
#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"

class Camera;
class OSIControl;
class OSIImage;
class OSIWindow;
class PlugInRecord;
class ShaderElementWindow;

// Answers of the constant query.
constexpr int32_t kConstZero = 0;
constexpr int32_t kConstValue = 1;
constexpr int32_t kConstPaintFactor = 2;
constexpr int32_t kConstVaries = 3;

// Field tags of the element chunk.
constexpr uint32_t kFieldAmount = 0x10001;
constexpr uint32_t kFieldSubElement = 0x20001; // + k for sub-element k

// Element trees read from a file nest at most this deep and hold at most this many elements.
constexpr int32_t kMaxElementDepth = 32;
constexpr int32_t kMaxElementsPerRead = 1024;

class ShaderElement {
public:
    ShaderElement();
    virtual ~ShaderElement();
    ShaderElement(const ShaderElement&) = delete;
    ShaderElement& operator=(const ShaderElement&) = delete;

    virtual int32_t GetTypeId() const { return 0; }
    virtual int32_t GetMenuIndex() const { return 0; }
    virtual OSIString GetName() const { return OSIString(); }
    virtual int32_t QueryConstant(OSIFloatColor* colour) const;
    // Opens the element's options window at a nesting depth; elements without settings beep.
    virtual void OpenOptions(int32_t depth, ShaderElementWindow* parent);
    virtual void Evaluate(OSIFloatColor* colour, float* paintWeight, float u, float v) const;
    virtual void EvaluateColour(OSIFloatColor* colour, const OSIFloatColor& painted, float u,
                                float v) const;
    [[nodiscard]] virtual OSIErr Prepare(float time, const OSIMatrix& view, Camera* camera);
    virtual void Finish(float time);
    [[nodiscard]] virtual OSIErr Write(OSIFile* f, int32_t* outSize);
    [[nodiscard]] virtual OSIErr Read(OSIFile* f, int32_t payloadSize);
    [[nodiscard]] virtual OSIErr CopyFrom(const ShaderElement* other);
    [[nodiscard]] virtual OSIErr SaveExternals(const OSIFileSpec& destination,
                                               PlugInRecord* exporter);

    // ---- Factories: null when the element cannot be made; they never throw ----
    static ShaderElement* CreateByType(int32_t typeId);
    static ShaderElement* CreateByMenuIndex(int32_t menuIndex);
    // One whole element chunk from the stream; null on a stream error, an unknown type id, a
    // damaged chunk or a tree too deep or too large.
    static ShaderElement* ReadNew(OSIFile* f);
    // As ReadNew, for a chunk that must fit in `available` bytes (a nested field).
    static ShaderElement* ReadNewWithin(OSIFile* f, int32_t available);
    static ShaderElement* Clone(const ShaderElement* element);

    // ---- Swatch and pop-up ----
    // Draws the 32 x 32 swatch into the swatch control's rectangle and the amount bar, showing
    // low + (high - low) x amount, into the bar control's; a null control skips its part.
    void DrawPreview(OSIWindow* window, OSIControl* swatch, OSIControl* bar, float low, float high);
    // Makes the element of the pop-up's menu entry and puts it into the slot, deleting the old
    // one; the pop-up is set back to the slot's element in every case. The new element, or null
    // when none was made.
    static ShaderElement* ReplaceFromPopUp(OSIControl* popUp, ShaderElement** slot);

    float amount = 1.0f;
    OSIImage* preview = nullptr; // the palette swatch, 32 x 32, made when first drawn

protected:
    // Writes the frame (type id, payload size) of a chunk.
    [[nodiscard]] OSIErr WriteFrame(OSIFile* f, int32_t payloadSize) const;
    // The amount field, as every element with fields writes it first.
    [[nodiscard]] static OSIErr WriteFloatField(OSIFile* f, uint32_t tag, float value);
    [[nodiscard]] static OSIErr WriteLongField(OSIFile* f, uint32_t tag, int32_t value);
    // The field walk of every element's Read: handle(tag, size, &known) reads a known field;
    // unknown ones are skipped. A known field shorter than what it holds is damaged.
    template <class Handler>
    [[nodiscard]] static OSIErr ReadFields(OSIFile* f, int32_t size, Handler&& handle);
    [[nodiscard]] static OSIErr ReadFloatField(OSIFile* f, int32_t size, float* value);
    [[nodiscard]] static OSIErr ReadLongField(OSIFile* f, int32_t size, int32_t* value);
};

#include "scene/object/ChunkIO.h"

template <class Handler>
[[nodiscard]] OSIErr ShaderElement::ReadFields(OSIFile* f, int32_t size, Handler&& handle) {
    return ReadChunkList(f, size, handle);
}
