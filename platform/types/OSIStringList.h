// String lists: packed counted strings each followed by a 32-bit value, loaded from
// multi-language STRN resources; plus the menu-item text convention.
#pragma once
#include <cstdint>

#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"

// Index of the user-interface language whose text readers keep (0 = first).
extern int32_t gOSILanguage;

// The most a list holds: the items Count can report, and 1 MiB of packed items (about 4000
// texts of 255 characters). Appending past either is refused; so is a resource that would.
constexpr int32_t kOSIStringListMaxItems = 32767;
constexpr int32_t kOSIStringListMaxBytes = 1 << 20;

class OSIStringList {
public:
    static OSIStringList* Create(int16_t resource);
    explicit OSIStringList(int16_t resource = 0);
    ~OSIStringList();
    OSIStringList(const OSIStringList&) = delete;
    OSIStringList& operator=(const OSIStringList&) = delete;

    int16_t Count() const { return int16_t(count_); }
    int32_t Used() const { return used_; }
    int32_t Capacity() const { return capacity_; }

    // Appends every entry of the STRN resource. 1 when it cannot be opened, or when its count
    // is negative, larger than its bytes can hold or past the caps (nothing of it is kept
    // then); a read error part-way returns the stream's status and keeps what was read.
    [[nodiscard]] OSIErr LoadFromResource(int16_t resource);
    // Dropped silently when memory runs out or the list is full.
    void Append(const OSIString& text);
    void RemoveAll();
    OSIString GetItem(int32_t index) const;
    void GetMenuItem(int32_t index, OSIString* label, OSIString* suffix, int* state) const;
    void GetChoiceItem(int32_t choice, OSIString* label, OSIString* suffix, int* state) const;
    void SetChoiceMark(int32_t choice, bool on);
    void SetAllMarks(bool on);
    void SetItemValue(int32_t index, int32_t value);
    int32_t GetItemValue(int32_t index) const;

private:
    // Byte offset of item index, or -1 when out of range.
    int32_t Offset(int32_t index) const;
    int32_t ChoiceOffset(int32_t choice) const;
    bool IsSeparatorAt(int32_t offset) const;
    static void ParseMenuItem(const uint8_t* item, OSIString* label, OSIString* suffix, int* state);
    bool Add(const OSIString& text);

    int32_t count_ = 0;
    int32_t used_ = 0;
    int32_t capacity_ = 0;
    uint8_t* buffer_ = nullptr;
    // The item Offset found last and where it starts.
    mutable int32_t cursorIndex_ = 0;
    mutable int32_t cursorOffset_ = 0;
};
