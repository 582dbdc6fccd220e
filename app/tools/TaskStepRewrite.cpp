/*
 * Reads a step from a task file and replaces it by way of a second file, which takes the old
 * file's place only at Commit. Errors pass along in one status: once it is set, the later steps
 * are skipped and the new file is abandoned.
 */
#include "app/tools/TaskStepRewrite.h"

#include "app/desk/ErrorReport.h"
#include "platform/events/OSIPostEvent.h"
#include "platform/io/OSIFile.h"
#include "platform/io/OSIReplaceFile.h"

OSIErr ReadTaskStep(const OSIFileSpec& taskFile, int32_t stepOffset, OSIType* id, int32_t* size,
                    const std::function<OSIErr(OSIFile& source)>& payload) {
    OSIFile f;
    if (OSIErr err = f.SetPath(taskFile.GetPath())) return err;
    if (OSIErr err = f.Open(0)) return err;
    OSIErr err = stepOffset >= 0 ? f.Seek(0, stepOffset) : kOSIErrOpen;
    if (!err) err = f.ReadLong(id);
    if (!err) err = f.ReadLong(size);
    if (!err && payload) err = payload(f);
    // Closed even after a failed read; the earlier error wins over the one from closing.
    const OSIErr closeErr = f.Close();
    return err ? err : closeErr;
}

OSIErr RewriteTaskStep(const OSIFileSpec& taskFile, int32_t stepOffset, OSIType id, int32_t size,
                       const TaskStepWriter& write) {
    if (stepOffset < 0) return kOSIErrOpen;
    OSIFile source;
    if (OSIErr err = source.SetPath(taskFile.GetPath())) return err;
    if (OSIErr err = source.Open(0)) return err;
    OSIReplaceFile out;
    OSIErr err = out.Begin(taskFile);
    OSIFile& target = out.Stream();
    // Everything before the step, unchanged.
    if (!err) err = target.CopyFrom(source, stepOffset);
    OSIType readId = 0;
    int32_t readSize = 0;
    if (!err) err = source.ReadLong(&readId);
    if (!err) err = source.ReadLong(&readSize);
    // Another step where this one was: the file changed since the editor read it.
    if (!err && (readId != id || readSize != size)) err = kOSIErrOpen;
    if (!err) err = write(source, target);
    if (!err) err = target.CopyRestFrom(source);
    (void)source.Close();
    if (err) {
        out.Abandon();
        return err;
    }
    return out.Commit();
}

bool StepEditorButton(OSIWindow& window, int32_t item, const std::function<OSIErr()>& write) {
    if (item != 0 && item != 1) return false;
    if (item == 0) {
        if (OSIErr err = write()) {
            ReportError(err);
            // Returns before the close request, so the user's edit stays open.
            return true;
        }
    }
    OSIPostCloseWindow(&window);
    return true;
}
