// Paths (OSIFileSpec) and the buffered big-endian file stream (OSIFile).
// Every failure comes back as a status: 1 not open / refused, 259 system failure (the file is
// then closed), -39 end of file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/types/OSIPoint.h"
#include "platform/types/OSIString.h"
#include "platform/types/OSITypes.h"

// Program folder without a trailing separator, set at start-up.
void OSISetProgramFolder(const std::string& folder);
const std::string& OSIProgramFolder();
// Per-user folder for resources the program writes; looked up before the program folder.
void OSISetUserResourceFolder(const std::string& folder);
const std::string& OSIUserResourceFolder();

// Byte-order routines: swap n consecutive values in place.
void OSISwapShorts(void* p, int32_t n);
void OSISwapLongs(void* p, int32_t n);

class PlugInRecord;

class OSIFileSpec {
public:
    OSIFileSpec() = default;

    bool IsValid() const { return !path_.IsEmpty(); }
    const OSIString& GetPath() const { return path_; }
    std::string PathStd() const { return path_.Std(); }
    // Path setters refuse (status 1, path emptied) whatever would not fit in 255 bytes.
    [[nodiscard]] OSIErr SetPath(const OSIString& path);
    [[nodiscard]] OSIErr SetPath(const std::string& path);
    void GetName(OSIString* name) const;
    [[nodiscard]] OSIErr SetToProgramFolder();
    [[nodiscard]] OSIErr AppendFolder(const OSIString& folder);
    [[nodiscard]] OSIErr SetInSameFolder(const OSIFileSpec& other, const OSIString& name);
    void StripExtension() { path_.StripExtension(); }
    [[nodiscard]] OSIErr Append(const OSIString& text);
    // Resource path: user folder when the file is there, else the program folder.
    [[nodiscard]] OSIErr SetToResource(OSIType type, int number);
    // Resource path in the per-user folder (for writing); makes the folder when missing.
    [[nodiscard]] OSIErr SetToUserResource(OSIType type, int number);

protected:
    [[nodiscard]] OSIErr Refuse();
    OSIString path_;
};

class OSIFile : public OSIFileSpec {
public:
    OSIFile();
    ~OSIFile();
    OSIFile(const OSIFile&) = delete;
    OSIFile& operator=(const OSIFile&) = delete;

    void Reset();
    // 0 read; 1 or 2 read and write (created when missing); 3 read and write at the end.
    // Only regular files open: anything else (a folder, FIFO or device) gives 1 at once.
    [[nodiscard]] OSIErr Open(int mode);
    // Opens an anonymous stream held in memory for reading and writing (no path, no file on
    // disk); its contents are gone when it is closed. 0, or 259 when none can be made.
    [[nodiscard]] OSIErr OpenScratch();
    [[nodiscard]] OSIErr Close();
    bool IsOpen() const { return open_; }
    bool Exists() const;
    [[nodiscard]] OSIErr Create(OSIType fileType);
    [[nodiscard]] OSIErr Delete();
    [[nodiscard]] OSIErr SetFileKind(int) { return kOSINoErr; }
    OSIType GetType() const { return "????"_4cc; }
    [[nodiscard]] OSIErr GetLength(int32_t* length) const;
    [[nodiscard]] OSIErr GetPosition(int32_t* position) const;
    int32_t Length() const { return dirty_ && position_ > length_ ? position_ : length_; }
    int32_t Position() const { return position_; }
    // The most bytes a file holds: positions and lengths are 32-bit. A write that would carry
    // the file past it fails as a full disk would (259, the file closed); a writer that knows
    // what it is about to write asks first.
    static int32_t MaxLength();
    bool HasRoomFor(int64_t n) const { return n >= 0 && int64_t(position_) + n <= MaxLength(); }
    // 0 from the start, 1 from the current position, 2 back from the end.
    [[nodiscard]] OSIErr Seek(int mode, int32_t offset);
    [[nodiscard]] OSIErr Truncate();
    [[nodiscard]] OSIErr Read(void* dst, int32_t n);
    [[nodiscard]] OSIErr Write(const void* src, int32_t n);
    [[nodiscard]] OSIErr FillBuffer();
    [[nodiscard]] OSIErr Flush();
    // Copies the other stream's bytes from its position to its end, or the next n of them
    // (-39 and nothing copied when fewer are left), writing them here.
    [[nodiscard]] OSIErr CopyRestFrom(OSIFile& other);
    [[nodiscard]] OSIErr CopyFrom(OSIFile& other, int32_t n);
    bool IsBuffered() const { return buffer_ != nullptr; }
    // From now until Close, what the stream writes to the file is copied and written by a thread
    // of its own while the caller goes on: for long saves, whose serialising then overlaps the
    // system's writing. Reads, truncation and closing first wait for the writes queued before
    // them; a write that failed there fails the next call (status 259, the stream closed).
    // Without a thread the stream simply writes as before.
    void StartWriteBehind();
    // Waits until the writes handed to that thread so far are done: 0, or 259 (the stream then
    // closed) when one of them failed. A stream without the thread has nothing to wait for.
    [[nodiscard]] OSIErr WaitForWrites();

    // One byte: inline while the buffer's window holds it (or, writing, has room for it).
    [[nodiscard]] OSIErr ReadByte(uint8_t* b) {
        if (uint32_t(position_ - windowStart_) < uint32_t(windowEnd_ - windowStart_)) {
            *b = buffer_[position_ - windowStart_];
            ++position_;
            return kOSINoErr;
        }
        return Read(b, 1);
    }
    [[nodiscard]] OSIErr ReadShort(int16_t* v);
    [[nodiscard]] OSIErr ReadShort(uint16_t* v) { return ReadShort(reinterpret_cast<int16_t*>(v)); }
    [[nodiscard]] OSIErr ReadLong(int32_t* v);
    [[nodiscard]] OSIErr ReadLong(uint32_t* v) { return ReadLong(reinterpret_cast<int32_t*>(v)); }
    [[nodiscard]] OSIErr ReadLong(float* v);
    [[nodiscard]] OSIErr ReadLongs(void* array, int32_t n);
    [[nodiscard]] OSIErr ReadPoint(OSIPoint* p);
    [[nodiscard]] OSIErr ReadRect(OSIRect* r);
    [[nodiscard]] OSIErr ReadStr255(OSIString* s);
    [[nodiscard]] OSIErr ReadMultiLangString(OSIString* s);

    // A byte written inline moves only the position: the window's end and the length catch up
    // (Settle) in the next call that looks at them. The inline path is open only while the window
    // is already dirty (writeSpan_ is 0 otherwise), so it stores nothing but the byte and the
    // position.
    [[nodiscard]] OSIErr WriteByte(const uint8_t* b) {
        const uint8_t value = *b;
        const int32_t at = position_;
        const uint32_t offset = uint32_t(at - windowStart_);
        if (offset < uint32_t(writeSpan_)) {
            uint8_t* to = buffer_ + offset;
            position_ = at + 1;
            *to = value;
            return kOSINoErr;
        }
        return WriteByteSlow(value);
    }
    [[nodiscard]] OSIErr WriteShort(int16_t v);
    [[nodiscard]] OSIErr WriteShortAt(const int16_t* v) { return WriteShort(*v); }
    [[nodiscard]] OSIErr WriteLong(int32_t v);
    [[nodiscard]] OSIErr WriteFloat(float v);
    [[nodiscard]] OSIErr WriteLongAt(const void* p);
    [[nodiscard]] OSIErr WriteLongs(const void* array, int32_t n);
    [[nodiscard]] OSIErr WritePoint(const OSIPoint& p);
    [[nodiscard]] OSIErr WriteRect(const OSIRect& r);
    [[nodiscard]] OSIErr WriteStr255(const OSIString& s);
    [[nodiscard]] OSIErr WriteCString(const char* text);

    // The open dialog over a chain of file-type records: 0 with the path set and the records
    // that accept the file chained in *accepted (the given chain is consumed), 1 cancelled.
    [[nodiscard]] OSIErr OpenDialog(PlugInRecord* records, PlugInRecord** accepted,
                                    const OSIString* title);
    // The save dialog: 0 with the path set to the name with the chosen type's extension and the
    // type in *chosen; 1 when cancelled or when replacing an existing file was declined (the
    // path is then as it was).
    [[nodiscard]] OSIErr SaveDialog(PlugInRecord* records, PlugInRecord** chosen);

    // Test hook: force the unbuffered fallback on the next Open.
    static void ForceUnbufferedForTesting(bool on);
    // Test hook: every Open for writing starts the write-behind thread.
    static void WriteBehindForTesting(bool on);
    // Test hook: Open accepts this device path (such as /dev/full) though it is not a regular
    // file; empty turns it off.
    static void AllowDeviceForTesting(const std::string& path);
    // Test hook: the n-th Write from now (of any stream) fails as a system failure would; 0 off.
    static void FailWriteForTesting(int32_t n);
    // Test hook: files hold at most n bytes instead of 2^31 - 1, so that a test reaches the
    // limit without writing gigabytes; 0 back to the real one.
    static void MaxLengthForTesting(int32_t n);

private:
    [[nodiscard]] OSIErr Fail(); // closes on a system failure and returns 259
    [[nodiscard]] OSIErr WriteByteSlow(uint8_t value);
    // Marks the window clean and closes the inline byte path.
    void MarkClean() {
        dirty_ = false;
        writeSpan_ = 0;
    }
    // FillBuffer and Flush without settling first, for calls that have settled already and may
    // have moved the position since.
    [[nodiscard]] OSIErr Refill();
    [[nodiscard]] OSIErr FlushWindow();
    // Brings the window's end and the length up to the position after inline byte writes; only
    // at the start of a public call, before it moves the position.
    void Settle() {
        if (dirty_) {
            if (windowEnd_ < position_) windowEnd_ = position_;
            if (length_ < position_) length_ = position_;
        }
    }
    void ReleaseHandle();
    // Marks the open handle in fd_ as the stream, at position 0, with a buffer when one can be
    // had.
    void StartOnHandle(int32_t length);
    [[nodiscard]] OSIErr ReadUnbuffered(void* dst, int32_t n);
    [[nodiscard]] OSIErr WriteUnbuffered(const void* src, int32_t n);
    // Blocks of at least a buffer's size pass the buffer by, in one file call.
    [[nodiscard]] OSIErr ReadLarge(uint8_t* out, int32_t n);
    [[nodiscard]] OSIErr WriteLarge(const void* src, int32_t n);
    // Writes n bytes at `at`, now or through the write-behind thread; false on a failure (of
    // this write or of one queued before it).
    [[nodiscard]] bool WriteAt(const void* src, size_t n, int64_t at);
    // Waits until the queued writes are done; false when one failed.
    [[nodiscard]] bool Drain();
    void StopWriteBehind(); // drains what is queued and ends the thread

    struct WriteBehind;
    std::unique_ptr<WriteBehind> behind_;

    int fd_ = -1;
    bool open_ = false;
    int32_t length_ = 0;
    uint8_t* buffer_ = nullptr;
    bool dirty_ = false;
    int32_t bufferSize_ = 0;
    int32_t windowStart_ = 0;
    int32_t position_ = 0;
    int32_t windowEnd_ = 0;
    // While the window is dirty: how many bytes from the window's start the inline path may
    // write (one short of the buffer, and never past the largest length); 0 otherwise.
    int32_t writeSpan_ = 0;
};

// Calls back for each file of a folder (and of its subfolders when recursive), names in sorted
// order; a symbolic link to a folder is not followed.
using OSIScanCallback = void (*)(OSIFile& file, void* data);
[[nodiscard]] OSIErr OSIScanFolder(const OSIFileSpec& folder, bool recursive,
                                   OSIScanCallback callback, void* data);
