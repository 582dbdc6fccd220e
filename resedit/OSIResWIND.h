// Window-template and string-list resources of the store.
#pragma once
#include <cstdint>

#include "resedit/OSIResControl.h"
#include "resedit/OSIResource.h"

// The editable form of one window template.
class OSIResWINDData {
public:
    // Null when memory runs out.
    static OSIResWINDData* Create();
    OSIResWINDData();
    ~OSIResWINDData();
    OSIResWINDData(const OSIResWINDData&) = delete;
    OSIResWINDData& operator=(const OSIResWINDData&) = delete;

    // Reads from after the resource name up to the end mark.
    [[nodiscard]] OSIErr Read(OSIFile& file);
    // Sorts the controls, then writes from the title to the end mark.
    [[nodiscard]] OSIErr Write(OSIFile& file);
    // By ascending id, then ascending first value; equal records keep their order.
    void SortControls();
    void SyncLanguages();
    void AddLanguage();
    void RemoveLanguage(int32_t n);
    void DeleteControl(OSIResControl* control);

    OSIResStringList title;
    OSIPoint position;
    OSIPoint size;
    OSIPoint minSize;
    OSIPoint maxSize;
    int32_t flags = 0x1C08;
    OSIResControl* controls = nullptr;
};

class OSIResWIND : public OSIResource {
public:
    static OSIResWIND* Create() { return new OSIResWIND; }
    OSIResWIND();
    ~OSIResWIND() override;

    OSIErr Read(OSIFile& file) override;
    OSIErr Write(OSIFile& file) override;
    void SyncLanguages() override { description->SyncLanguages(); }
    void AddLanguage() override { description->AddLanguage(); }
    void RemoveLanguage(int32_t n) override { description->RemoveLanguage(n); }

    OSIResWINDData* description;
};

class OSIResSTRN : public OSIResource {
public:
    static OSIResSTRN* Create() { return new OSIResSTRN; }
    OSIResSTRN();
    ~OSIResSTRN() override;

    OSIErr Read(OSIFile& file) override;
    OSIErr Write(OSIFile& file) override;
    void SyncLanguages() override;
    void AddLanguage() override;
    void RemoveLanguage(int32_t n) override;

    OSIResStringList* AddString();
    void RemoveString(int32_t index);
    OSIResStringList* GetString(int32_t index) const;

    // Always the length of the chain.
    int32_t count = 0;
    OSIResStringList* strings = nullptr;
};
