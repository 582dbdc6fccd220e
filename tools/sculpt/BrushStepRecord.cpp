// Reading and writing the brush stroke's header and continuation records.
#include "tools/sculpt/BrushStepRecord.h"

#include "platform/io/OSIFile.h"

namespace {

// Reads each value in turn; the first failure ends the run and is answered.
template <typename... T> OSIErr ReadAll(OSIFile& f, T*... values) {
    // The comma fold runs left to right, and once err is set no further read is made. Values after
    // the failure keep what they held, so a record must not be used after an error.
    OSIErr err = kOSINoErr;
    ((err = err ? err : f.ReadLong(values)), ...);
    return err;
}

OSIErr WriteValue(OSIFile& f, int32_t v) {
    return f.WriteLong(v);
}
OSIErr WriteValue(OSIFile& f, uint32_t v) {
    // The cast only changes the type; all 32 bits, including a colour's or mask's top bit, reach
    // the stream.
    return f.WriteLong(int32_t(v));
}
OSIErr WriteValue(OSIFile& f, float v) {
    return f.WriteFloat(v);
}

template <typename... T> OSIErr WriteAll(OSIFile& f, T... values) {
    OSIErr err = kOSINoErr;
    ((err = err ? err : WriteValue(f, values)), ...);
    return err;
}

} // namespace

OSIErr BrushStepHeader::Read(OSIFile& f) {
    if (OSIErr err = ReadAll(f, &tool, &size)) return err;
    return ReadPayload(f);
}

OSIErr BrushStepHeader::ReadPayload(OSIFile& f) {
    if (OSIErr err = f.ReadLongs(profile, kProfileValues)) return err;
    // The order is the file layout and must match Write. These 13 values of 4 bytes follow 32
    // profile floats: 52 + 128 = 180, the payload size.
    return ReadAll(f, &segments, &depthMode, &symmetry, &spacing, &lineStroke, &colour,
                   &targetSelection, &channelMask, &brightness, &contrast, &start.x, &start.y,
                   &start.z);
}

OSIErr BrushStepHeader::Write(OSIFile& f) const {
    if (OSIErr err = WriteAll(f, tool, size)) return err;
    if (OSIErr err = f.WriteLongs(profile, kProfileValues)) return err;
    return WriteAll(f, segments, depthMode, symmetry, spacing, lineStroke, colour, targetSelection,
                    channelMask, brightness, contrast, start.x, start.y, start.z);
}

OSIErr BrushStepContinue::Read(OSIFile& f) {
    // Neither tag nor size is checked here; the payload read is of fixed length, so telling bCON
    // from bEND is the caller's part.
    if (OSIErr err = ReadAll(f, &tag, &size)) return err;
    return ReadPayload(f);
}

OSIErr BrushStepContinue::ReadPayload(OSIFile& f) {
    if (OSIErr err = f.ReadLongs(viewMatrix, 16)) return err;
    // Seven values after the 16 matrix floats: 28 + 64 = 92 bytes, in the same order as Write.
    return ReadAll(f, &tiltH, &tiltV, &effectiveStrength, &brushSize, &point.x, &point.y, &point.z);
}

OSIErr BrushStepContinue::Write(OSIFile& f) const {
    if (OSIErr err = WriteAll(f, tag, size)) return err;
    if (OSIErr err = f.WriteLongs(viewMatrix, 16)) return err;
    return WriteAll(f, tiltH, tiltV, effectiveStrength, brushSize, point.x, point.y, point.z);
}
