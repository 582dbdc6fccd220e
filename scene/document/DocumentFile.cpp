// The CMF document file: header, root records, and reading and saving the open document.
#include <algorithm>

#include "platform/io/OSIReplaceFile.h"
#include "scene/document/Document.h"
#include "scene/document/DocumentShell.h"
#include "scene/document/Project.h"

namespace {
bool IsRootObject(const Object* object) {
    for (const Object* o = Object::RootList(); o; o = o->GetNextSibling()) {
        if (o == object) return true;
    }
    return false;
}
} // namespace

[[nodiscard]] OSIErr WriteDocumentHeader(OSIFile* f) {
    if (OSIErr err = f->WriteLong(int32_t(kDocumentHeaderTag))) return err;
    if (OSIErr err = f->WriteLong(kDocumentHeaderSize)) return err;
    if (OSIErr err = f->WriteLong(int32_t(kDocumentFormat))) return err;
    return f->WriteLong(kDocumentVersion);
}

[[nodiscard]] OSIErr ReadDocumentHeader(OSIFile* f) {
    const uint32_t expected[4] = {kDocumentHeaderTag, uint32_t(kDocumentHeaderSize),
                                  kDocumentFormat, uint32_t(kDocumentVersion)};
    for (uint32_t want : expected) {
        uint32_t word = 0;
        if (OSIErr err = f->ReadLong(&word)) return err;
        if (word != want) return kOSIErrOpen;
    }
    return kOSINoErr;
}

[[nodiscard]] OSIErr WriteDocumentBody(OSIFile* f) {
    if (OSIErr err = WriteDocumentHeader(f)) return err;
    for (Object* o = Object::RootList(); o; o = o->GetNextSibling()) {
        if (OSIErr err = o->Write(f, nullptr, 0xFFFFFFFF)) return err;
    }
    return kOSINoErr;
}

[[nodiscard]] OSIErr ReadDocumentBody(OSIFile* f, int32_t length) {
    // The records follow each other to the end of the file as chunks tagged with their object
    // type; one that runs past the end means the file ends inside it.
    const int32_t size = std::max<int32_t>(length - f->Position(), 0);
    const auto read = [f](uint32_t type, int32_t bodySize, bool* known) -> OSIErr {
        *known = true;
        Object* object = Object::Create(type);
        if (!object) return kOSIErrMemory;
        // Only scene objects stand at the top of a document; a material or image record there
        // would live in no list.
        if (!IsRootObject(object)) {
            delete object;
            return kChunkErrDamaged;
        }
        return object->Read(f, bodySize);
    };
    if (OSIErr err = ReadChunkList(f, size, read, kOSIErrEOF)) return err;
    if (Project* p = Project::Instance()) {
        for (Object* o = Object::RootList(); o; o = o->GetNextSibling()) {
            if (OSIErr err = o->SetTime(p->currentTime, 0xFFFFFFFF)) return err;
        }
    }
    return kOSINoErr;
}

[[nodiscard]] OSIErr ReadDocument(const OSIFileSpec& file) {
    if (DocumentShell* shell = GetDocumentShell()) shell->DocumentReading();
    if (OSIErr err = ResetProject(file)) return err;
    OSIFile f;
    OSIErr err = f.SetPath(file.GetPath());
    if (!err) err = f.Open(0);
    if (err) {
        Object::DeleteScene();
        return err;
    }
    err = ReadDocumentHeader(&f);
    if (!err) err = ReadDocumentBody(&f, f.Length());
    if (err) {
        (void)f.Close(); // read only: the read's failure is the one reported
        Object::DeleteScene();
        return err;
    }
    if (OSIErr closeErr = f.Close()) return closeErr;
    if (DocumentShell* shell = GetDocumentShell()) shell->DocumentOpened();
    if (Project* p = Project::Instance()) p->documentModified = 0;
    return kOSINoErr;
}

namespace {
// Writes the open document over its file; nothing is reported.
[[nodiscard]] OSIErr WriteOpenDocument(Project* p) {
    Object::SortScene();
    OSIReplaceFile out;
    if (OSIErr err = out.Begin(p->documentFile)) return err;
    if (OSIErr err = out.Stream().SetFileKind(kDocumentFileKind)) return err;
    // The records are serialised while the file is written; a failed write is one of the body.
    out.Stream().StartWriteBehind();
    OSIErr err = WriteDocumentBody(&out.Stream());
    if (!err) err = out.Stream().WaitForWrites();
    if (err) {
        out.Abandon();
        return err;
    }
    return out.Commit();
}
} // namespace

[[nodiscard]] OSIErr SaveNewDocument() {
    Project* p = Project::Instance();
    if (!p || !p->documentModified) return kOSINoErr;
    if (OSIErr err = WriteOpenDocument(p)) return err;
    p->documentModified = 0;
    return kOSINoErr;
}

[[nodiscard]] OSIErr SaveDocument() {
    Project* p = Project::Instance();
    if (!p) return kOSINoErr;
    if (p->documentModified) {
        // A failure is reported with the file it was writing; the old file stays as it was.
        if (OSIErr err = WriteOpenDocument(p)) {
            DocumentReportSaveError(err, p->documentFile);
            return err;
        }
        p->documentModified = 0;
    }
    // Unchanged, the file already holds the document: a save that succeeds all the same.
    if (DocumentShell* shell = GetDocumentShell()) shell->DocumentSaved();
    return kOSINoErr;
}

[[nodiscard]] OSIErr SaveSceneCMF2(const OSIFileSpec& file, PlugInRecord* exporter) {
    Object::SortScene();
    Object::BuildFlatList();
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        o->exportParent = o->GetParent();
        o->exportFirstChild = o->GetFirstChild();
        o->exportNextSibling = o->GetNextSibling();
        o->exportNextFlat = o->GetNextFlat();
    }
    for (Object* o = Object::FlatList(); o; o = o->GetNextFlat()) {
        if (OSIErr err = o->PrepareSave(file, exporter)) return err;
    }
    OSIReplaceFile out;
    if (OSIErr err = out.Begin(file)) return err;
    if (OSIErr err = out.Stream().SetFileKind(kDocumentFileKind)) return err;
    out.Stream().StartWriteBehind();
    Object::BeginExportWrite();
    const OSIErr err = WriteDocumentBody(&out.Stream());
    Object::EndExportWrite();
    if (err) return err; // the temporary file goes with `out`
    return out.Commit();
}
