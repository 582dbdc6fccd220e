// String lists: the packed item buffer and its menu-item convention (the reading of STRN
// resources stands beside the files, in platform/io/OSIStringResources.cpp).
#include "platform/types/OSIStringList.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/types/OSICreate.h"
#include "platform/types/OSIMemory.h"

int32_t gOSILanguage = 0;

namespace {
// Must stay above 0: Add grows the buffer by doubling, which would never get away from 0.
constexpr int32_t kInitialCapacity = 1024;
}

OSIStringList* OSIStringList::Create(int16_t resource) {
    return OSICreate<OSIStringList>(resource);
}

OSIStringList::OSIStringList(int16_t resource) {
    buffer_ = static_cast<uint8_t*>(OSIMemAlloc(kInitialCapacity));
    // The other methods use buffer_ without a check, so a list must not exist without one.
    if (!buffer_) throw std::bad_alloc();
    capacity_ = kInitialCapacity;
    if (resource != 0) (void)LoadFromResource(resource); // a missing list stays empty
}

OSIStringList::~OSIStringList() {
    OSIMemFree(buffer_);
    count_ = used_ = capacity_ = 0;
}

void OSIStringList::Append(const OSIString& text) {
    (void)Add(text);
}

void OSIStringList::RemoveAll() {
    count_ = used_ = 0;
    // The cursor must go back too, or Offset would resume from an offset belonging to the removed
    // items.
    cursorIndex_ = cursorOffset_ = 0;
}

// Each item is a length byte, the text and a 4-byte value, hence the 5 extra bytes: "abc" takes 8.
// A refusal leaves the list as it was.
bool OSIStringList::Add(const OSIString& text) {
    const int32_t len = text.Length();
    const int32_t need = used_ + len + 5;
    if (count_ >= kOSIStringListMaxItems || need > kOSIStringListMaxBytes) return false;
    if (need > capacity_) {
        // Doubling keeps a long list to a handful of copies.
        int32_t grown = capacity_;
        // Ends because need was checked against the maximum above. With 1024 bytes and a need of
        // 1105, it stops at 2048.
        while (grown < need)
            grown = std::min(grown * 2, kOSIStringListMaxBytes);
        auto* buffer = static_cast<uint8_t*>(OSIMemAlloc(uint32_t(grown)));
        if (!buffer) return false;
        std::memcpy(buffer, buffer_, size_t(used_));
        // The old buffer is freed only once its replacement exists and is filled, so a failed
        // allocation loses nothing.
        OSIMemFree(buffer_);
        buffer_ = buffer;
        capacity_ = grown;
    }
    uint8_t* p = buffer_ + used_;
    p[0] = uint8_t(len);
    std::memcpy(p + 1, text.Chars(), size_t(len));
    p[len + 1] = p[len + 2] = p[len + 3] = p[len + 4] = 0;
    ++count_;
    used_ = need;
    return true;
}

// Items vary in size, so finding one means stepping over those before it: "ab", "cde" and "f"
// start at 0, 7 and 15. Even this const call moves the cursor.
int32_t OSIStringList::Offset(int32_t index) const {
    if (index < 0 || index >= count_) return -1;
    // The walk starts at the item found last when it lies before this one, so reading a list
    // in order costs one step per item.
    if (index < cursorIndex_) cursorIndex_ = cursorOffset_ = 0;
    int32_t off = cursorOffset_;
    for (int32_t i = cursorIndex_; i < index; ++i)
        off += buffer_[off] + 5;
    cursorIndex_ = index;
    cursorOffset_ = off;
    return off;
}

bool OSIStringList::IsSeparatorAt(int32_t off) const {
    const uint8_t* p = buffer_ + off;
    return p[0] == 3 && p[1] == '-' && p[2] == '-' && p[3] == '-';
}

// A choice number counts items without the separators: in "0Open#O", "---", "0Quit#Q", choice 1 is
// item 2. The walk starts from the front each time and leaves the cursor alone.
int32_t OSIStringList::ChoiceOffset(int32_t choice) const {
    if (choice < 0) return -1;
    int32_t off = 0, seen = 0;
    for (int32_t i = 0; i < count_; ++i) {
        if (!IsSeparatorAt(off)) {
            if (seen == choice) return off;
            ++seen;
        }
        off += buffer_[off] + 5;
    }
    return -1;
}

OSIString OSIStringList::GetItem(int32_t index) const {
    OSIString s;
    const int32_t off = Offset(index);
    if (off >= 0) s.SetBytes(buffer_ + off + 1, buffer_[off]);
    return s;
}

// An item reads as mark, label, '#', suffix. "1Open#Ctrl" has its '#' at 6, giving label "Open",
// suffix "Ctrl" and state 2. State 0 is a separator, 1 the mark '0', 2 any other mark.
void OSIStringList::ParseMenuItem(const uint8_t* item, OSIString* label, OSIString* suffix,
                                  int* state) {
    const int len = item[0];
    if (len == 3 && item[1] == '-' && item[2] == '-' && item[3] == '-') {
        label->Clear();
        suffix->Clear();
        *state = 0;
        return;
    }
    if (len == 0) { // no mark, no label
        label->Clear();
        suffix->Clear();
        *state = 1;
        return;
    }
    int q = len; // without a '#', the last character is dropped from the label
    // Searching from the end lets a label contain '#' itself; stopping at 2 keeps the mark from
    // being taken for one.
    for (int i = len; i >= 2; --i) {
        if (item[i] == '#') {
            q = i;
            break;
        }
    }
    const int labelLen = q - 2 > 0 ? q - 2 : 0;
    const int suffixLen = len - q > 0 ? len - q : 0;
    label->SetBytes(item + 2, labelLen);
    suffix->SetBytes(item + q + 1, suffixLen);
    *state = item[1] == '0' ? 1 : 2;
}

// An index out of range leaves all three outputs untouched, so callers should set them beforehand.
void OSIStringList::GetMenuItem(int32_t index, OSIString* label, OSIString* suffix,
                                int* state) const {
    const int32_t off = Offset(index);
    if (off >= 0) ParseMenuItem(buffer_ + off, label, suffix, state);
}

void OSIStringList::GetChoiceItem(int32_t choice, OSIString* label, OSIString* suffix,
                                  int* state) const {
    const int32_t off = ChoiceOffset(choice);
    if (off >= 0) ParseMenuItem(buffer_ + off, label, suffix, state);
}

void OSIStringList::SetChoiceMark(int32_t choice, bool on) {
    const int32_t off = ChoiceOffset(choice);
    // An empty item has no mark byte; writing one would overwrite the start of its value.
    if (off >= 0 && buffer_[off] > 0) buffer_[off + 1] = on ? '1' : '0';
}

void OSIStringList::SetAllMarks(bool on) {
    int32_t off = 0;
    for (int32_t i = 0; i < count_; ++i) {
        // Marking a separator would turn "---" into "1--", and it would then count as a choice.
        if (!IsSeparatorAt(off) && buffer_[off] > 0) buffer_[off + 1] = on ? '1' : '0';
        off += buffer_[off] + 5;
    }
}

void OSIStringList::SetItemValue(int32_t index, int32_t value) {
    const int32_t off = Offset(index);
    if (off < 0) return;
    // The value sits right after the text at any alignment, so it is written bytewise, high byte
    // first: 300 becomes 0, 0, 1, 44.
    uint8_t* p = buffer_ + off + 1 + buffer_[off];
    const auto u = uint32_t(value);
    p[0] = uint8_t(u >> 24);
    p[1] = uint8_t(u >> 16);
    p[2] = uint8_t(u >> 8);
    p[3] = uint8_t(u);
}

int32_t OSIStringList::GetItemValue(int32_t index) const {
    const int32_t off = Offset(index);
    if (off < 0) return 0;
    const uint8_t* p = buffer_ + off + 1 + buffer_[off];
    return int32_t((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) |
                   uint32_t(p[3]));
}
