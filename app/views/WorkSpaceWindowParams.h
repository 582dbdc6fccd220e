// Window-parameter records: what a workspace's document window keeps beyond its own life (its
// place on the screen, the model view's matrices and turntable, the camera view's camera), the
// two global lists they live in, the seven standard layouts, and their MWIN and CWIN records in
// a document. A record owns its open window; the window only points back at it.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/io/OSIFile.h"
#include "platform/types/OSIMatrix.h"
#include "platform/types/OSIPoint.h"
#include "platform/types/OSITypes.h"

class Object;
class WorkSpaceWindow;

constexpr OSIType kModelWindowTag = "MWIN"_4cc;
constexpr OSIType kCameraWindowTag = "CWIN"_4cc;
// Payload sizes of the two sub-records (the 8-byte tag and length come before them).
constexpr int32_t kModelWindowPayload = 284;
constexpr int32_t kCameraWindowPayload = 16;

// Turntable modes of a model view.
enum : int32_t {
    kTurntableOff = 0,
    kTurntableVertical = 1,
    kTurntableAllAxes = 2,
    kTurntableDrag = 3,
};

class WorkSpaceWindowParams {
public:
    // Marks the document modified when one is open.
    WorkSpaceWindowParams();
    // Closes the window, then marks the document modified when one is open.
    virtual ~WorkSpaceWindowParams();
    WorkSpaceWindowParams(const WorkSpaceWindowParams&) = delete;
    WorkSpaceWindowParams& operator=(const WorkSpaceWindowParams&) = delete;

    // Creates the window when there is none (a failed window leaves none).
    virtual void OpenWindow() {}
    // Deletes the window when there is one.
    virtual void CloseWindow();
    // One of the layouts 0-6: the rectangle and the view; other numbers change nothing.
    virtual void SetLayout(int32_t) {}
    // With a size accumulator the sub-record's whole size is added; with a stream it is written.
    // Either may be null. The first failing status is returned.
    [[nodiscard]] virtual OSIErr Write(OSIFile*, int32_t*) { return kOSINoErr; }
    // Reads a payload of `size` bytes (the chunk walk skips what follows the known fields).
    [[nodiscard]] virtual OSIErr Read(OSIFile*, int32_t) { return kOSINoErr; }
    // The rectangle the layouts divide (global coordinates).
    virtual OSIRect GetDefaultRect();

    // Takes the record out of its list without deleting it (a window closing by its close box
    // keeps it until the window is gone); marks the document modified when it was listed.
    void Unlink();

    WorkSpaceWindow* window = nullptr;
    // The window's content rectangle in global coordinates.
    OSIRect rect;
    WorkSpaceWindowParams* next = nullptr;

protected:
    // The layout rectangle of n (0-6) within the default rectangle; false for other numbers.
    // `single` is layout 0's width and height.
    bool LayoutRect(int32_t n, OSIPoint single, OSIRect* out);
    // The head of the record's global list; null for a record of no list.
    virtual WorkSpaceWindowParams** ListHead() { return nullptr; }
    // Links the record in at the head of its list.
    void LinkAtHead();
};

class ModelWindowParams : public WorkSpaceWindowParams {
public:
    // A new record in layout 0 at the head of the model-view list, or null without memory.
    static ModelWindowParams* Create();
    static ModelWindowParams* First();
    ModelWindowParams* Next() const { return static_cast<ModelWindowParams*>(next); }

    ModelWindowParams();
    ~ModelWindowParams() override;

    void OpenWindow() override;
    void SetLayout(int32_t n) override;
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* size) override;
    // A payload shorter than the record gives 1 and changes nothing.
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t size) override;

    OSIMatrix viewRotation;
    OSIMatrix viewPan;
    OSIMatrix viewZoom;
    OSIMatrix lightRotation;
    // Written by the user-interface thread and read by the view's spin thread: access it
    // through TurntableMode and SetTurntableModeField.
    int32_t turntableMode = kTurntableOff;
    float verticalSpeed = -0.25f;
    float allAxesSpeeds[3] = {0.1f, 0.2f, 0.3f};

    int32_t TurntableMode() const;
    void SetTurntableModeField(int32_t mode);

protected:
    WorkSpaceWindowParams** ListHead() override;
};

class CameraWindowParams : public WorkSpaceWindowParams {
public:
    static CameraWindowParams* Create();
    static CameraWindowParams* First();
    CameraWindowParams* Next() const { return static_cast<CameraWindowParams*>(next); }

    CameraWindowParams();
    ~CameraWindowParams() override;

    // Opens the camera view (app/camview/CameraWindow.cpp).
    void OpenWindow() override;
    void SetLayout(int32_t n) override;
    [[nodiscard]] OSIErr Write(OSIFile* f, int32_t* size) override;
    [[nodiscard]] OSIErr Read(OSIFile* f, int32_t size) override;
    OSIRect GetDefaultRect() override;

    int32_t reserved = 0;
    // Not stored in the document; not validated here (the Composer checks it before use).
    Object* camera = nullptr;
    // The fallback camera in GetViewCamera's numbering.
    int32_t viewIndex = 0;
    // Id of the camera shown before the view's last new camera view, while it still shows that
    // view's camera; not stored in the document.
    std::optional<int32_t> cameraBeforeNewView;

protected:
    WorkSpaceWindowParams** ListHead() override;
};

// Deletes every record of both lists (their windows close).
void DeleteAllWindowParams();
// A new document's records: every old one deleted, then one of each kind in layout 0.
void ResetWindowParams();
// Every model-view record in list order, then every camera-view record: sizes with an
// accumulator, else the sub-records written.
[[nodiscard]] OSIErr WriteAllWindowParams(OSIFile* f, int32_t* size);
// One MWIN or CWIN payload of `size` bytes read into a new record at the head of its list. A
// short payload gives 1 and makes no record; a failed read leaves no record behind.
[[nodiscard]] OSIErr ReadModelWindowRecord(OSIFile* f, int32_t size);
[[nodiscard]] OSIErr ReadCameraWindowRecord(OSIFile* f, int32_t size);
