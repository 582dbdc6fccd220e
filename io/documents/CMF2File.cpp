// CMF 2.0 export and import: the document envelope written along the export links, and read
// record by record into the open scene with the re-read switch set.
#include "io/documents/CMF2File.h"

#include "app/workspace/WorkSpace.h"
#include "io/plugins/PlugInHost.h"
#include "io/plugins/TextureExport.h"
#include "platform/io/OSIReplaceFile.h"
#include "scene/document/Document.h"
#include "scene/document/Project.h"
#include "scene/document/UndoStep.h"
#include "scene/object/Object.h"

namespace {
constexpr const char* kCMF2Name = "Quelvaris 2.0 CMF";

Object* LastRoot() {
    Object* last = nullptr;
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling())
        last = o;
    return last;
}

// The state of one merge: the undo step is opened by the first record that changes something.
// A step the journal cannot keep (it says why) takes the whole merge back when the merge goes.
class CMF2Merge {
public:
    explicit CMF2Merge(Project* project) : project_(project), tail_(LastRoot()) {}
    ~CMF2Merge() {
        if (!refused_ && step_.IsOpen()) (void)step_.End();
    }
    CMF2Merge(const CMF2Merge&) = delete;
    CMF2Merge& operator=(const CMF2Merge&) = delete;

    Object* FirstNew() const { return refused_ ? nullptr : firstNew_; }
    bool Refused() const { return refused_; }

    OSIErr ReadRecord(OSIFile* f, uint32_t type, int32_t bodySize) {
        Object* object = Object::Create(type);
        if (!object) return kOSIErrMemory;
        if (Object::IsSingletonType(type)) {
            // A getter that made its object put it at the end of the root list.
            while (Object* next = tail_ ? tail_->GetNextSibling() : Object::RootList())
                tail_ = next;
            return ReadSingleton(f, object, bodySize);
        }
        // A new object stands at the end of the root list; a material or an image record made
        // here would live in no list.
        Object* expected = tail_ ? tail_->GetNextSibling() : Object::RootList();
        if (object != expected || object->GetNextSibling()) {
            delete object;
            return kChunkErrDamaged;
        }
        OSIErr err = object->Read(f, bodySize);
        if (!err) err = object->SetTime(project_->GetTime(), 0xFFFFFFFF);
        if (err) {
            delete object;
            return err;
        }
        if (OSIErr stepErr = step_.RecordMade(object)) return Refuse(stepErr);
        tail_ = object;
        if (!firstNew_) firstNew_ = object;
        return kOSINoErr;
    }

private:
    OSIErr ReadSingleton(OSIFile* f, Object* object, int32_t bodySize) {
        if (OSIErr err = step_.Open()) return Refuse(err);
        if (OSIErr err = step_.Record(kUndoDirection, object, kUndoChange, nullptr, 0xFFFFFFFF))
            return Refuse(err);
        if (OSIErr err = step_.Changing()) return Refuse(err);
        // A singleton that fails keeps what it has read; the step holds its earlier state.
        if (OSIErr err = object->Read(f, bodySize)) return err;
        // A Project record read here sets the time of the records after it.
        if (OSIErr err = object->SetTime(project_->GetTime(), 0xFFFFFFFF)) return err;
        if (OSIErr err = step_.Record(kRedoDirection, object, kUndoChange, nullptr, 0xFFFFFFFF))
            return Refuse(err);
        return kOSINoErr;
    }
    OSIErr Refuse(OSIErr err) {
        refused_ = true;
        return err;
    }

    Project* project_;
    Object* tail_;
    Object* firstNew_ = nullptr;
    UndoStep step_;
    bool refused_ = false;
};

// Clears the re-read switch on every way out of the record loop.
struct RereadScope {
    RereadScope() { Object::BeginReread(); }
    ~RereadScope() { Object::EndReread(); }
    RereadScope(const RereadScope&) = delete;
    RereadScope& operator=(const RereadScope&) = delete;
};

struct ExportWriteScope {
    ExportWriteScope() { Object::BeginExportWrite(); }
    ~ExportWriteScope() { Object::EndExportWrite(); }
    ExportWriteScope(const ExportWriteScope&) = delete;
    ExportWriteScope& operator=(const ExportWriteScope&) = delete;
};
} // namespace

OSIErr PrepareObjectsForSave(const OSIFileSpec& destination, PlugInRecord* exporter,
                             Object* first) {
    // Without an exporter the objects still name their files beside this destination: a name
    // left from an earlier save would point at a file that is not there.
    for (Object* o = first; o; o = o->exportNextFlat) {
        if (OSIErr err = o->PrepareSave(destination, exporter)) return err;
    }
    return kOSINoErr;
}

OSIErr WriteCMF2Chunks(OSIFile* f, Object* first) {
    if (OSIErr err = WriteDocumentHeader(f)) return err;
    {
        ExportWriteScope exporting;
        for (Object* o = first; o; o = o->exportNextSibling) {
            if (OSIErr err = o->Write(f, nullptr, 0xFFFFFFFF)) return err;
        }
    }
    return f->Truncate();
}

OSIErr ExportCMF2File(const OSIFileSpec& file, Object* first) {
    if (OSIErr err = PrepareObjectsForSave(file, GetTextureExporter(), first)) return err;
    OSIReplaceFile out;
    if (OSIErr err = out.Begin(file)) return err;
    if (OSIErr err = out.Stream().SetFileKind(kDocumentFileKind)) return err;
    if (OSIErr err = WriteCMF2Chunks(&out.Stream(), first)) return err; // the temporary goes
    return out.Commit();
}

OSIErr ReadCMF2Chunks(OSIFile* f) {
    Project* project = Project::Instance();
    if (!project) return kOSIErrOpen; // no document: no time to read the records at
    if (OSIErr err = ReadDocumentHeader(f)) return err;
    int32_t length = 0, position = 0;
    if (OSIErr err = f->GetLength(&length)) return err;
    if (OSIErr err = f->GetPosition(&position)) return err;
    OSIErr err = kOSINoErr;
    Object* firstNew = nullptr;
    bool records = false, refused = false;
    {
        RereadScope reread;
        CMF2Merge merge(project);
        // Each record's length is checked against the file before the record is read, and
        // the stream moves to its declared end afterwards.
        err = ReadChunkList(
            f, length - position,
            [&](uint32_t type, int32_t bodySize, bool* known) {
                *known = true;
                records = true;
                return merge.ReadRecord(f, type, bodySize);
            },
            kOSIErrEOF);
        firstNew = merge.FirstNew();
        refused = merge.Refused();
    }
    // Taken back whole; the journal has said why.
    if (refused) err = kOSINoErr;
    if (WorkSpace* current = WorkSpace::GetCurrent()) {
        if (firstNew) current->SetEditedObject(firstNew);
        WorkSpace::DrawWindows(current, nullptr, 1);
    }
    // A header alone brings nothing, which is said as every importer says it.
    if (!err && !records) return kPIErrContentRefused;
    return err;
}

OSIErr ReadCMF2File(OSIFile* f) {
    if (OSIErr err = f->Open(0)) return err;
    if (OSIErr err = ReadCMF2Chunks(f)) {
        (void)f->Close(); // read only: the read's status is the one that counts
        return err;
    }
    return f->Close();
}

int32_t CMF2ExportEntry(int32_t selector, int32_t, void* block) {
    if (PlugInAnswerStartUp(selector, block, kPlugIn3DExport, kCMF2Name, ".CMF")) return 0;
    if (selector != kPISelectorExport3D) return 0;
    auto* p = static_cast<PIExport3DParams*>(block);
    OSIFileSpec file;
    if (PlugInFileSpec(p->file, &file)) return kOSIErrOpen;
    return ExportCMF2File(file, static_cast<Object*>(p->object));
}

int32_t CMF2ImportEntry(int32_t selector, int32_t, void* block) {
    if (PlugInAnswerStartUp(selector, block, kPlugIn3DImport, kCMF2Name, "CMF .CMF")) return 0;
    if (selector != kPISelectorImport3D) return 0;
    auto* p = static_cast<PIImport3DParams*>(block);
    OSIFile file;
    if (PlugInFileSpec(p->file, &file)) return kOSIErrOpen;
    return ReadCMF2File(&file);
}
