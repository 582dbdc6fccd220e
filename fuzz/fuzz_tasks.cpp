// The task-file readers over any bytes: the step count, a walk from every row (as the step
// list, a click and a replay start there) with payloads read too short or too far, the brush
// step editor's walk over a stroke's records, a replay run, and the removal of a step. Each
// must end within one step per 8 bytes of file, and a removal takes exactly one row away.
#include <cstdint>
#include <string>
#include <vector>

#include "app/tools/TaskStepWalk.h"
#include "fuzz/FuzzSupport.h"
#include "platform/io/OSIFile.h"
#include "platform/io/OSIReplaceFile.h"
#include "scene/object/Object.h"
#include "timeline/tasks/TaskRecorder.h"

namespace {

// An object in the scene for the replay to work on; no tool exists, so every tool step is
// passed over by its size.
class FuzzObject : public Object {
public:
    FuzzObject() {
        type_ = "MESH"_4cc;
        AddToScene();
    }
};

class FuzzRecorder : public TaskRecorder {
public:
    Object* object = nullptr;

protected:
    Object* ReplayObject() override { return object; }
    void ReplayRedraw() override {}
};

// Rows of the walk from `start`; traps when it takes more steps than the bytes allow. Each
// payload is read in part or past its end, by the step's own index.
std::vector<int32_t> Rows(OSIFile& f, int32_t start, size_t size, OSIType previous = 0) {
    std::vector<int32_t> rows;
    if (f.Seek(0, start)) return rows;
    TaskStepWalk walk(f, previous);
    size_t steps = 0;
    int32_t word = 0;
    while (walk.Next()) {
        FuzzTrap(++steps > size / kTaskStepHeaderBytes);
        FuzzTrap(walk.Size() < 0 || walk.PayloadEnd() > f.Length());
        if (walk.IsRow()) rows.push_back(walk.Offset());
        for (size_t i = 0; i < steps % 4; ++i)
            (void)f.ReadLong(&word);
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzRecorder* recorder = [] {
        (void)FuzzScratchFolder();
        OSIReplaceFile::SetSyncForBenchmarks(false);
        auto* r = new FuzzRecorder;
        r->object = new FuzzObject;
        return r;
    }();
    const std::string path = FuzzWriteFile("task.tsk", data, size);
    (void)recorder->taskFile.SetPath(path);
    const int32_t count = recorder->CountSteps();

    std::vector<int32_t> rows;
    {
        OSIFile f;
        (void)f.SetPath(path);
        if (f.Open(0) != kOSINoErr) return 0;
        rows = Rows(f, 0, size);
        FuzzTrap(int32_t(rows.size()) != count);
        for (int32_t row : rows) {
            (void)Rows(f, row, size);
            // The editor's walk over the records after a tool step's payload.
            TaskStepWalk at(f);
            if (f.Seek(0, row) == kOSINoErr && at.Next() && IsTaskToolStep(at.Id()))
                (void)Rows(f, at.PayloadEnd(), size, at.Id());
        }
        (void)f.Close();
    }

    recorder->startMarker = rows.empty() ? 0 : rows.front();
    recorder->endMarker = kTaskMarkerToEnd;
    recorder->Play();
    FuzzTrap(recorder->playing || recorder->taskFile.IsOpen());

    if (!rows.empty()) {
        // The first row goes, unless it is the end step.
        OSIType id = 0;
        {
            OSIFile f;
            (void)f.SetPath(path);
            if (f.Open(0) != kOSINoErr || f.ReadLong(&id) != kOSINoErr) return 0;
            (void)f.Close();
        }
        recorder->currentStepOffset = rows.front();
        recorder->stepCount = count;
        (void)recorder->RemoveStep();
        FuzzTrap(recorder->CountSteps() != (id == kTaskEndStep ? count : count - 1));
    }
    return 0;
}
