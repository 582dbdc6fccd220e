// The Project's life: the singleton, its construction for a new document, the document time
// and the modified flag.
#include "scene/document/Project.h"

#include "platform/movie/MovieExportSettings.h"
#include "platform/types/OSICreate.h"
#include "scene/document/ProjectUiState.h"
#include "scene/document/Undo.h"

namespace {
ProjectUiState* gUiState = nullptr;

constexpr int16_t kProjectNameIndex = 7;
constexpr int16_t kSceneNamesList = 103;

Object* MakeProject() {
    return Project::Get();
}
} // namespace

void SetProjectUiState(ProjectUiState* state) {
    gUiState = state;
}

ProjectUiState* GetProjectUiState() {
    return gUiState;
}

Project* Project::Get() {
    if (!sInstance) {
        // The constructor sets the instance.
        if (!OSICreate<Project>()) sInstance = nullptr;
    }
    return sInstance;
}

void Project::RegisterType() {
    Object::RegisterType("PROJ"_4cc, MakeProject);
}

Project::Project() : movieSettings(std::make_unique<MovieExportSettings>()) {
    type_ = "PROJ"_4cc;
    flags = kProjectFlags;
    name.GetIndString(kSceneNamesList, kProjectNameIndex);
    sInstance = this;
    (void)UndoReset(); // resetting cannot fail
    AddToScene();
    if (gUiState) gUiState->ResetForNewProject();
}

Project::~Project() {
    if (sInstance == this) sInstance = nullptr;
    if (gUiState) gUiState->DeleteWindowParams();
}

void Project::SetTime(float t) {
    currentTime = t;
    // An object that cannot be evaluated at the new time shows its last state.
    for (Object* o = RootList(); o; o = o->GetNextSibling())
        (void)o->SetTime(currentTime, 0xFFFFFFFF);
}

void SetDocumentModified() {
    if (Project* p = Project::Instance()) p->documentModified = 1;
}
