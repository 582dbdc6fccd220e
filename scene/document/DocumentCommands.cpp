// The document commands: a fresh Project for a document, the default scene, new, open, save as
// and close, and the services of the frame they report to.
#include "platform/app/OSIMain.h"
#include "platform/io/OSIReplaceFile.h"
#include "scene/camera/Camera.h"
#include "scene/camera/CameraFixed.h"
#include "scene/document/Document.h"
#include "scene/document/DocumentShell.h"
#include "scene/document/Project.h"
#include "scene/document/SceneWorkers.h"
#include "scene/document/Undo.h"
#include "scene/light/LightKinds.h"
#include "scene/world/World.h"

namespace {
DocumentShell* gShell = nullptr;
SceneWorkers* gWorkers = nullptr;
StockMeshMaker gStockMeshMaker = nullptr;

constexpr int32_t kDefaultStockMesh = 0;
constexpr OSIVector3 kDefaultMeshSize{100.0f, 100.0f, 100.0f};

[[nodiscard]] OSIErr KeyAtZero(Object* o) {
    if (!o) return kOSIErrMemory;
    return o->SetKeyFrameAt(0.0f, kKeyPartsAll) ? kOSIErrMemory : kOSINoErr;
}

// What a failed "save as" needs to put the open document back: the scene as a document in a
// temporary file, and what the scene's records do not carry.
struct SceneSnapshot {
    OSIReplaceFile file;
    OSIFileSpec path;
    int32_t modified = 0;
    UndoRing ring{};

    [[nodiscard]] OSIErr Take(const OSIFileSpec& beside) {
        Project* p = Project::Instance();
        path = p->documentFile;
        modified = p->documentModified;
        ring = UndoGetRing();
        if (OSIErr err = file.Begin(beside)) return err;
        return WriteDocumentBody(&file.Stream());
    }

    // Reads the scene back with the ids it had, so the undo levels still name its objects.
    [[nodiscard]] OSIErr Restore() {
        Object::DeleteScene();
        OSIFile& f = file.Stream();
        OSIErr err = ResetProject(path);
        if (!err) err = f.Seek(0, 0);
        if (!err) err = ReadDocumentHeader(&f);
        if (!err) err = ReadDocumentBody(&f, f.Length());
        if (err) {
            Object::DeleteScene();
            return err;
        }
        Object::SortScene(); // the order it was written in
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
            o->AdoptLoadedIds();
        Project* p = Project::Instance();
        p->documentFile = path;
        p->documentModified = modified;
        UndoRestoreRing(ring);
        if (gShell) gShell->DocumentOpened();
        return kOSINoErr;
    }
};
} // namespace

void SetSceneWorkers(SceneWorkers* workers) {
    gWorkers = workers;
}

SceneWorkers* GetSceneWorkers() {
    return gWorkers;
}

void SetDocumentShell(DocumentShell* shell) {
    gShell = shell;
}

DocumentShell* GetDocumentShell() {
    return gShell;
}

void DocumentReportError(OSIErr status) {
    if (!status) return;
    if (gShell)
        gShell->ReportError(status);
    else
        OSIBeep();
}

void DocumentReportSaveError(OSIErr status, const OSIFileSpec& file) {
    if (!status) return;
    if (gShell)
        gShell->ReportSaveError(status, file);
    else
        OSIBeep();
}

void DocumentReportUndoError(OSIErr status) {
    if (!status) return;
    if (gShell)
        gShell->ReportUndoError(status);
    else
        OSIBeep();
}

void SetStockMeshMaker(StockMeshMaker maker) {
    gStockMeshMaker = maker;
}

[[nodiscard]] OSIErr ResetProject(const OSIFileSpec& path) {
    Project* p = Project::Get();
    OSIErr err = p ? kOSINoErr : kOSIErrMemory;
    if (!err) {
        p->documentFile = path;
        err = p->SetKeyFrameAt(0.0f, kKeyPartsAll); // the Project keeps no keys
    }
    if (!err) err = KeyAtZero(CameraFront::Get());
    if (!err) err = KeyAtZero(CameraRight::Get());
    if (!err) err = KeyAtZero(CameraTop::Get());
    if (!err) err = KeyAtZero(CameraIso::Get());
    if (!err) err = KeyAtZero(World::Get());
    if (err) {
        Object::DeleteScene();
        return kOSIErrMemory;
    }
    return kOSINoErr;
}

[[nodiscard]] OSIErr CreateDefaultScene() {
    const uint32_t objects = gShell ? gShell->NewSceneObjects() : kNewSceneDefault;
    OSIErr err = KeyAtZero(Camera::Create());
    if (!err && (objects & kNewSceneParallelLight)) err = KeyAtZero(LightParallel::Create());
    if (!err && (objects & kNewSceneRadialLight)) err = KeyAtZero(LightRadial::Create());
    if (!err && (objects & kNewSceneMesh) && gStockMeshMaker)
        err = KeyAtZero(gStockMeshMaker(kDefaultStockMesh, kDefaultMeshSize));
    if (err) {
        Object::DeleteScene();
        return kOSIErrMemory;
    }
    return kOSINoErr;
}

[[nodiscard]] OSIErr NewDocument() {
    OSIFile chosen;
    {
        OSIFileSpec spec;
        if (!gShell) return kOSIErrOpen;
        if (OSIErr err = gShell->AskSaveDocument(&spec)) return err;
        if (OSIErr err = chosen.SetPath(spec.GetPath())) return err;
    }
    if (OSIErr err = chosen.Create(kDocumentFileType)) return err;
    if (OSIErr err = ResetProject(chosen)) return err;
    if (OSIErr err = CreateDefaultScene()) return err;
    Project::Instance()->documentModified = 1;
    if (OSIErr err = SaveNewDocument()) {
        Object::DeleteScene();
        return err;
    }
    gShell->DocumentOpened();
    return kOSINoErr;
}

[[nodiscard]] OSIErr OpenDocumentDialog(OSIFileSpec* chosen) {
    OSIFileSpec file;
    if (!gShell) return kOSIErrOpen;
    if (OSIErr err = gShell->AskOpenDocument(&file)) return err;
    if (chosen) *chosen = file;
    return ReadDocument(file);
}

[[nodiscard]] OSIErr SaveDocumentAs() {
    OSIFileSpec chosen;
    if (!gShell || gShell->AskSaveDocument(&chosen)) return kOSINoErr;
    if (!Project::Instance()) return kOSINoErr;
    if (OSIErr err = SaveSceneCMF2(chosen)) {
        DocumentReportSaveError(err, chosen);
        return err;
    }
    // The scene is put aside first, so that a new file that does not read back leaves the open
    // document, its undo history included, as it was.
    SceneSnapshot snapshot;
    if (OSIErr err = snapshot.Take(chosen)) return err;
    if (OSIErr err = CloseDocument()) return err;
    if (OSIErr err = ReadDocument(chosen)) {
        // The read's failure is the one reported; a snapshot that does not read back either
        // leaves an empty scene, as a failed open does.
        (void)snapshot.Restore();
        return err;
    }
    if (gShell) gShell->DocumentSaved();
    return kOSINoErr;
}

[[nodiscard]] OSIErr CloseDocument() {
    if (!Project::Instance()) return kOSINoErr;
    if (gWorkers) gWorkers->EndBeforeSceneCloses();
    if (gShell) gShell->DocumentClosed();
    Object::DeleteScene();
    return kOSINoErr;
}
