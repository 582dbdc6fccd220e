/*
 * Answers the host's queries about a plug-in and runs its import or export procedure on files
 * opened for it. An export procedure writes to a temporary beside the target, which is cut at the
 * final position, closed and only then committed. The pair version does the same for two files
 * through StagedFile, and removes what is left when a step fails.
 */
#include "plugins/sdk/PIEntry.h"

#include <string>

#include "plugins/sdk/PIStrings.h"
#include "plugins/sdk/os/PIOSFile.h"

int32_t PIOnGetType(int32_t, void* block, int32_t kind) {
    static_cast<PITypeParams*>(block)->kind = kind;
    return 0;
}

int32_t PIOnGetName(int32_t, void* block, const char* name) {
    CStringToPIString(name, &static_cast<PINameParams*>(block)->text);
    return 0;
}

// File types travel in the same parameter block as a name, so the name handler fills it.
int32_t PIOnGetSupportedFileType(int32_t size, void* block, const char* types) {
    return PIOnGetName(size, block, types);
}

int32_t PIRunExporter(const PIFile* file, uint32_t, void* block, PIExportProc exportFile) {
    if (!file || file->path.length == 0) return 1;
    const std::string target = pios::SaveTarget(std::string(file->path.text, file->path.length));
    if (target.empty()) return 1;
    std::string temporary;
    // Only the new file's name is kept: its descriptor is closed and the file is reopened by path
    // as a PIFileRef.
    const int made = pios::CreateTemporaryBeside(target, &temporary);
    if (made < 0) return 1;
    (void)pios::Close(made);
    PIFileRef* ref = PIOpenFilePath(temporary.c_str(), 1);
    const int32_t exported = ref ? exportFile(ref, block) : 1;
    // The test of exported comes first: it is 1 when the open failed, so a null ref never reaches
    // PISetFileEOF.
    bool written = exported == 0 && PISetFileEOF(ref) == 0;
    if (ref && PICloseFile(ref) != 0) written = false;
    if (written && pios::CommitTemporary(temporary, target)) return 0;
    pios::Remove(temporary);
    // A refusal of the content keeps its own code; other failures, including a failed cut, close
    // or commit after a good export, become 1.
    return exported == kPIErrContentRefused ? exported : 1;
}

int32_t PIRunImporter(const PIFile* file, void* block, PIImportProc importFile) {
    PIFileRef* ref = PIOpenFile(file, 0);
    if (!ref) return 1;
    const int32_t imported = importFile(ref, block);
    const int32_t closed = PICloseFile(ref);
    // These three codes reach the caller even when closing failed too; any other import error
    // becomes 1.
    if (imported == kPIErrContentRefused || imported == kPIErrMemory ||
        imported == kPIErrTooLarge)
        return imported;
    return imported == 0 && closed == 0 ? 0 : 1;
}

namespace {
// One file of an export on its way: the target, the temporary beside it and its open record.
struct StagedFile {
    std::string target;
    // Not empty means there is still a file for Discard to remove, even if Open failed after
    // creating it.
    std::string temporary;
    PIFileRef* ref = nullptr;

    bool Open(const PIFile* file) {
        if (!file || file->path.length == 0) return false;
        target = pios::SaveTarget(std::string(file->path.text, file->path.length));
        if (target.empty()) return false;
        const int made = pios::CreateTemporaryBeside(target, &temporary);
        if (made < 0) return false;
        (void)pios::Close(made);
        ref = PIOpenFilePath(temporary.c_str(), 1);
        return ref != nullptr;
    }
    // Cut at the position and closed; false when either fails.
    bool Finish() {
        bool done = PISetFileEOF(ref) == 0;
        if (PICloseFile(ref) != 0) done = false;
        ref = nullptr;
        return done;
    }
    // Works after a failed Open as well as after Finish, because ref is null whenever no record is
    // open.
    void Discard() {
        if (ref) (void)PICloseFile(ref);
        ref = nullptr;
        if (!temporary.empty()) pios::Remove(temporary);
        temporary.clear();
    }
};
} // namespace

int32_t PIRunExporterPair(const PIFile* file, const PIFile* companion, uint32_t, void* block,
                          PIExportPairProc exportFiles) {
    StagedFile main, second;
    bool written =
        main.Open(file) && second.Open(companion) && exportFiles(main.ref, second.ref, block) == 0;
    // Both are cut and closed whatever the other did.
    if (written) {
        const bool mainDone = main.Finish();
        const bool secondDone = second.Finish();
        written = mainDone && secondDone;
    }
    if (written && pios::CommitTemporary(second.temporary, second.target)) {
        // Once committed, this name must be forgotten, or Discard would try to remove it if the
        // main commit fails.
        second.temporary.clear();
        if (pios::CommitTemporary(main.temporary, main.target)) return 0;
    }
    main.Discard();
    second.Discard();
    return 1;
}
