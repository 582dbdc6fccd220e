// Reading and writing material files.
#include "palettes/shader/MaterialFile.h"

#include "materials/shader/Shader.h"
#include "platform/events/OSIThread.h"
#include "platform/io/OSIFile.h"
#include "platform/io/OSIReplaceFile.h"

OSIErr ReadMaterialFile(const OSIFileSpec& spec, Shader* material) {
    if (!material) return kOSIErrOpen;
    OSIFile file;
    if (OSIErr err = file.SetPath(spec.GetPath())) return err;
    if (OSIErr err = file.Open(0)) return err;
    uint32_t tag = 0;
    int32_t size = 0;
    OSIErr err = file.ReadLong(&tag);
    if (!err && tag != kMaterialFileTag) err = kOSIErrOpen;
    if (!err) err = file.ReadLong(&size);
    if (!err && size < 0) err = kOSIErrOpen;
    // A payload the file does not hold is the file ending early, whatever its records say.
    if (!err && size > file.Length() - file.Position()) err = kOSIErrEOF;
    if (!err) {
        // A render may be evaluating the channels: they are replaced between its steps.
        OSILockGlobalMutex();
        err = material->Read(&file, size);
        OSIUnlockGlobalMutex();
    }
    const OSIErr closed = file.Close();
    return err ? err : closed;
}

OSIErr WriteMaterialFile(const OSIFileSpec& spec, Shader* material) {
    if (!material) return kOSIErrOpen;
    int32_t size = 0;
    if (OSIErr err = material->Write(nullptr, &size, kChunkShader)) return err;
    OSIReplaceFile file;
    if (OSIErr err = file.Begin(spec)) return err;
    OSIFile& f = file.Stream();
    OSIErr err = f.WriteLong(int32_t(kMaterialFileTag));
    if (!err) err = f.WriteLong(size);
    if (!err) err = material->Write(&f, nullptr, kChunkShader);
    if (!err && f.Position() != kMaterialFileHeaderSize + size) err = kOSIErrIO;
    if (err) {
        file.Abandon();
        return err;
    }
    return file.Commit();
}
