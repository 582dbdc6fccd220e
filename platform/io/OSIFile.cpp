// The buffered big-endian file stream over the host's regular-file calls.
#include "platform/io/OSIFile.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/host/kernel/HostFile.h"
#include "platform/types/OSIMemory.h"
#include "platform/types/OSIStringList.h"

namespace {
// These settings are shared by all streams and read without a lock, so they are to be changed
// while no other thread uses a stream.
bool gForceUnbuffered = false;
bool gWriteBehind = false;
std::string gDeviceForTesting;
// Write counts this down and fails on the step from 1 to 0, so a value of 1 fails the next counted
// Write and 0 leaves the hook off.
int32_t gFailWriteIn = 0; // the countdown of FailWriteForTesting
int32_t gMaxLength = INT32_MAX;
// StartOnHandle tries these from the largest down and keeps the first that can be allocated.
constexpr int32_t kBufferSizes[] = {65536, 32768, 16384};
} // namespace

void OSISwapShorts(void* p, int32_t n) {
    auto* b = static_cast<uint8_t*>(p);
    for (int32_t i = 0; i < n; ++i, b += 2)
        std::swap(b[0], b[1]);
}

void OSISwapLongs(void* p, int32_t n) {
    // Word by word through memcpy, which the compiler turns into vector byte shuffles.
    auto* b = static_cast<uint8_t*>(p);
    for (int32_t i = 0; i < n; ++i, b += 4) {
        uint32_t w;
        // Copying through a local word lets p have any alignment, which a cast to uint32_t* would
        // not. The bytes 12 34 56 78 become 78 56 34 12.
        std::memcpy(&w, b, 4);
        w = __builtin_bswap32(w);
        std::memcpy(b, &w, 4);
    }
}

// The write-behind queue: the caller fills blocks of consecutive bytes, the writer thread writes
// them in order. At most kQueued blocks wait, so a save never holds more than a few megabytes.
struct OSIFile::WriteBehind {
    static constexpr size_t kBlockSize = size_t(1) << 20;
    // With eight blocks waiting, one being written and one being filled, at most ten blocks of 1
    // MiB exist at once, because TakeSpare allocates only when no spare is left.
    static constexpr size_t kQueued = 8;
    struct Block {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
        // File offset of the block's first byte. Each block carries its own, so the writer needs
        // no current file position.
        int64_t at = 0;
    };

    explicit WriteBehind(int f) : fd(f) {}
    ~WriteBehind() { Stop(); }

    // The filled block goes to the writer (waiting while the queue is full); false once a
    // write has failed.
    bool Submit() {
        // With nothing to hand over, the call still reports an earlier failure of the writer
        // thread.
        if (filling.size == 0) return !Failed();
        std::unique_lock<std::mutex> lock(mutex);
        // A failure also ends the wait, so the caller learns of it at once instead of waiting for
        // room.
        changed.wait(lock, [this] { return queue.size() < kQueued || failed; });
        if (failed) return false;
        queue.push_back(std::move(filling));
        // Moving a Block takes its bytes but only copies its size, so the size has to be reset
        // here for the next Put to see an empty block.
        filling = Block{};
        changed.notify_all();
        return true;
    }

    // Copies the bytes into blocks; a write that does not follow the filling block starts one.
    bool Put(const void* src, size_t n, int64_t at) {
        // If the filling block holds 100 bytes from offset 0, a write at 100 joins it, while one
        // at 40 submits it first and starts a new block. Since blocks are written in order, the
        // later bytes win where two overlap.
        if (filling.size != 0 && at != filling.at + int64_t(filling.size) && !Submit())
            return false;
        const auto* in = static_cast<const uint8_t*>(src);
        while (n > 0) {
            // The filling block has no memory at first and after each Submit, so it is fetched
            // here when first needed.
            if (!filling.bytes && !TakeSpare()) return false;
            if (filling.size == 0) filling.at = at;
            const size_t k = std::min(n, kBlockSize - filling.size);
            std::memcpy(filling.bytes.get() + filling.size, in, k);
            filling.size += k;
            in += k;
            at += int64_t(k);
            n -= k;
            if (filling.size == kBlockSize && !Submit()) return false;
        }
        return !Failed();
    }

    bool Drain() {
        if (!Submit()) return false;
        std::unique_lock<std::mutex> lock(mutex);
        // An empty queue is not enough: Run takes a block off the queue before writing it, and the
        // writing flag covers that time.
        changed.wait(lock, [this] { return (queue.empty() && !writing) || failed; });
        return !failed;
    }

    bool Failed() {
        std::lock_guard<std::mutex> lock(mutex);
        return failed;
    }

    // Reuses the memory of a block already written, or allocates without throwing, so that a lack
    // of memory comes back as false like a failed write.
    bool TakeSpare() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!spare.empty()) {
                filling.bytes = std::move(spare.back());
                spare.pop_back();
                return true;
            }
        }
        filling.bytes.reset(new (std::nothrow) uint8_t[kBlockSize]);
        return filling.bytes != nullptr;
    }

    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // Since stopping ends the loop only once the queue is empty, blocks submitted before
            // Stop are still taken off and handled.
            changed.wait(lock, [this] { return !queue.empty() || stopping; });
            if (queue.empty()) return;
            Block block = std::move(queue.front());
            queue.pop_front();
            writing = true;
            // After one failure the remaining blocks are taken off unwritten, so the queue empties
            // and Stop can join the thread. The failed flag is not cleared again.
            const bool skip = failed;
            // The lock is released during the write so that the caller can go on submitting
            // blocks. The block is out of the queue by now and belongs to this thread alone.
            lock.unlock();
            const bool ok = skip || HostFileWrite(fd, block.bytes.get(), block.size, block.at);
            lock.lock();
            writing = false;
            if (!ok) failed = true;
            block.size = 0;
            spare.push_back(std::move(block.bytes));
            changed.notify_all();
        }
    }

    // Kept apart from the constructor so that the thread starts when all members exist. If the
    // thread can't be created this throws, and StartWriteBehind catches it.
    void Start() {
        writer = std::thread([this] { Run(); });
    }

    void Stop() {
        // Covers both a thread that never started and a second call, since StopWriteBehind calls
        // Stop and the destructor then calls it again.
        if (!writer.joinable()) return;
        {
            // Setting the flag under the lock keeps the writer from missing the wake-up between
            // testing its condition and going to sleep.
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        writer.join();
    }

    const int fd;
    // Touched only by the calling thread, so it needs no lock. The queue, the spares and the three
    // flags are shared and are guarded by the mutex.
    Block filling;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Block> queue;
    std::vector<std::unique_ptr<uint8_t[]>> spare;
    bool writing = false, failed = false, stopping = false;
    std::thread writer;
};

void OSIFile::StartWriteBehind() {
    if (!open_ || behind_) return;
    try {
        auto behind = std::make_unique<WriteBehind>(fd_);
        behind->Start();
        // Stored only after the thread has started, so a non-null behind_ means that a writer is
        // running.
        behind_ = std::move(behind);
    } catch (const std::exception&) {
        // no thread: the stream writes as before
    }
}

// Covers what WriteAt has passed on. Bytes still in the dirty window are not included, so call
// Flush first when they must reach the file as well.
OSIErr OSIFile::WaitForWrites() {
    if (!open_) return kOSIErrOpen;
    return Drain() ? kOSINoErr : Fail();
}

bool OSIFile::WriteAt(const void* src, size_t n, int64_t at) {
    if (behind_) return behind_->Put(src, n, at);
    return HostFileWrite(fd_, src, n, at);
}

bool OSIFile::Drain() {
    return !behind_ || behind_->Drain();
}

void OSIFile::StopWriteBehind() {
    if (!behind_) return;
    (void)behind_->Drain(); // a failure was reported, or the stream is being given up
    // The thread has to end before the handle is closed, because it writes through its own copy of
    // fd_.
    behind_->Stop();
    behind_.reset();
}

void OSIFile::ForceUnbufferedForTesting(bool on) {
    gForceUnbuffered = on;
}

void OSIFile::WriteBehindForTesting(bool on) {
    gWriteBehind = on;
}

void OSIFile::AllowDeviceForTesting(const std::string& path) {
    gDeviceForTesting = path;
}

void OSIFile::FailWriteForTesting(int32_t n) {
    gFailWriteIn = n;
}

void OSIFile::MaxLengthForTesting(int32_t n) {
    // Zero or a negative n restores the real limit.
    gMaxLength = n > 0 ? n : INT32_MAX;
}

int32_t OSIFile::MaxLength() {
    return gMaxLength;
}

OSIFile::OSIFile() = default;

OSIFile::~OSIFile() {
    if (open_) (void)Close(); // nobody is left to hear of a failure
}

void OSIFile::Reset() {
    StopWriteBehind();
    path_.Clear();
    fd_ = -1;
    open_ = false;
    length_ = 0;
    buffer_ = nullptr;
    MarkClean();
    bufferSize_ = 0;
    windowStart_ = position_ = windowEnd_ = 0;
}

// Gives up the handle and buffer without writing the window. Fail calls it after its last attempt
// to save the window.
void OSIFile::ReleaseHandle() {
    StopWriteBehind();
    OSIMemFree(buffer_);
    buffer_ = nullptr;
    bufferSize_ = 0;
    writeSpan_ = 0;
    // ReadByte tests only the window's bounds, not open_ or buffer_. With an empty window it goes
    // to Read, which reports the closed stream.
    windowEnd_ = windowStart_; // the inline byte calls find no window
    if (fd_ >= 0) (void)HostFileClose(fd_);
    fd_ = -1;
    open_ = false;
}

// The common exit for system failures: it makes one last attempt to write the dirty window,
// ignores the result, and closes the stream. Callers must return its status at once, since the
// buffer and handle are gone.
OSIErr OSIFile::Fail() {
    if (dirty_ && buffer_ && windowEnd_ > windowStart_)
        (void)WriteAt(buffer_, size_t(windowEnd_ - windowStart_), windowStart_);
    MarkClean();
    ReleaseHandle();
    return kOSIErrIO;
}

// The caller has already put the handle in fd_. When no buffer can be had, buffer_ stays null and
// Read and Write go straight to the file.
void OSIFile::StartOnHandle(int32_t length) {
    open_ = true;
    length_ = length;
    windowStart_ = windowEnd_ = position_ = 0;
    MarkClean();
    buffer_ = nullptr;
    bufferSize_ = 0;
    if (gForceUnbuffered) return;
    for (int32_t size : kBufferSizes) {
        buffer_ = static_cast<uint8_t*>(OSIMemAlloc(uint32_t(size)));
        if (buffer_) {
            bufferSize_ = size;
            return;
        }
    }
}

OSIErr OSIFile::Open(int mode) {
    // A stream that is already open stays as it is: the mode is not looked at and the position
    // does not move.
    if (open_) return kOSINoErr;
    if (!IsValid()) return kOSIErrOpen;
    const std::string path = path_.Std();
    int64_t size = 0;
    // Only regular files: a folder, a FIFO or a device is refused at once, never waited on.
    const HostFileStatus status = HostFileOpen(
        path, mode != 0, &fd_, &size, !gDeviceForTesting.empty() && path == gDeviceForTesting);
    if (status != HostFileStatus::kOk) return kOSIErrOpen;
    // Lengths and positions are int32_t, so a file of 2^31 bytes or more can't be represented.
    if (size >= 0x80000000LL) {
        (void)HostFileClose(fd_);
        fd_ = -1;
        return kOSIErrIO;
    }
    StartOnHandle(int32_t(size));
    // Loads the first window. An empty file gives end of file here, which is no failure for an
    // open.
    OSIErr err = Refill();
    if (err == kOSIErrEOF) err = kOSINoErr;
    if (!err && mode == 3) err = Seek(2, 0);
    if (!err && mode != 0 && gWriteBehind) StartWriteBehind();
    // A failure that went through Fail has already closed the stream, hence the test of open_.
    if (err && open_) {
        (void)Close(); // the open's failure is the one reported
    }
    return err;
}

OSIErr OSIFile::OpenScratch() {
    if (open_) return kOSINoErr;
    if (!HostFileOpenScratch(&fd_)) return kOSIErrIO;
    // The stream starts empty, so the empty window at 0 is already right and no Refill is needed.
    StartOnHandle(0);
    return kOSINoErr;
}

OSIErr OSIFile::Close() {
    if (!open_) return kOSIErrOpen;
    Settle();
    OSIErr err = FlushWindow();
    if (!open_) return err; // the failed write-back already closed it
    // With write-behind, FlushWindow may only have queued the last bytes. Waiting here lets a
    // failure of those writes be returned by Close.
    if (!Drain()) return Fail();
    StopWriteBehind();
    OSIMemFree(buffer_);
    buffer_ = nullptr;
    bufferSize_ = 0;
    writeSpan_ = 0;
    windowEnd_ = windowStart_; // the inline byte calls find no window
    const bool closed = HostFileClose(fd_);
    fd_ = -1;
    open_ = false;
    if (!closed && !err) err = kOSIErrIO;
    return err;
}

bool OSIFile::Exists() const {
    return IsValid() && HostIsRegularFile(path_.Std());
}

OSIErr OSIFile::Create(OSIType) {
    if (!IsValid()) return kOSIErrIO;
    return HostFileCreate(path_.Std()) ? kOSINoErr : kOSIErrIO;
}

OSIErr OSIFile::Delete() {
    return HostFileRemove(path_.Std()) ? kOSINoErr : kOSIErrIO;
}

OSIErr OSIFile::GetLength(int32_t* length) const {
    *length = Length();
    return kOSINoErr;
}

OSIErr OSIFile::GetPosition(int32_t* position) const {
    *position = position_;
    return kOSINoErr;
}

OSIErr OSIFile::FillBuffer() {
    Settle();
    return Refill();
}

// Writes back the dirty window, then loads a new one starting at position_. With a length of
// 100000, a 65536-byte buffer and position 65536, it reads 34464 bytes. At the end of the file it
// leaves an empty window there and returns end of file, which callers that may stand at the end
// treat as success.
OSIErr OSIFile::Refill() {
    if (!open_) return kOSIErrOpen;
    if (!buffer_) return kOSINoErr;
    if (OSIErr err = FlushWindow()) return err;
    if (position_ >= length_) {
        windowStart_ = windowEnd_ = position_;
        return kOSIErrEOF;
    }
    const int32_t n = std::min(bufferSize_, length_ - position_);
    size_t got = 0;
    // The read bypasses the write-behind queue, so queued writes must land first or old bytes
    // would be loaded.
    if (!Drain() || !HostFileRead(fd_, buffer_, size_t(n), position_, &got)) return Fail();
    // A file cut short behind our back: the window holds only what is really there.
    windowStart_ = position_;
    windowEnd_ = position_ + int32_t(got);
    if (int32_t(got) < n) length_ = windowEnd_;
    return kOSINoErr;
}

OSIErr OSIFile::Flush() {
    Settle();
    return FlushWindow();
}

// The window stays loaded after a successful write, so later reads can still use it. The caller
// must have settled, or bytes written inline would be missing from windowEnd_.
OSIErr OSIFile::FlushWindow() {
    if (!buffer_ || !dirty_) return kOSINoErr;
    if (!open_) return kOSIErrOpen;
    if (windowEnd_ > windowStart_ &&
        !WriteAt(buffer_, size_t(windowEnd_ - windowStart_), windowStart_)) {
        // Fail writes a dirty window itself, so the window has to be clean before it is called.
        MarkClean(); // no second write attempt
        return Fail();
    }
    MarkClean();
    return kOSINoErr;
}

OSIErr OSIFile::ReadUnbuffered(void* dst, int32_t n) {
    size_t got = 0;
    if (!Drain() || !HostFileRead(fd_, dst, size_t(n), position_, &got)) return Fail();
    // A short read still moves the position past the bytes that were delivered.
    position_ += int32_t(got);
    return int32_t(got) < n ? kOSIErrEOF : kOSINoErr;
}

OSIErr OSIFile::WriteUnbuffered(const void* src, int32_t n) {
    if (!WriteAt(src, size_t(n), position_)) return Fail();
    position_ += n;
    if (position_ > length_) length_ = position_;
    return kOSINoErr;
}

OSIErr OSIFile::ReadLarge(uint8_t* out, int32_t n) {
    // What the window holds from the position on is copied; the rest comes straight from the
    // file into place, and the window is left empty at the new position.
    int32_t done = 0;
    if (position_ >= windowStart_ && position_ < windowEnd_) {
        // This can't exceed n, because Read has already served requests that end before
        // windowEnd_. With the window at 0 to 65536, position 65000 and n of 70000, 536 bytes are
        // copied and up to 69464 come from the file.
        done = windowEnd_ - position_;
        std::memcpy(out, buffer_ + (position_ - windowStart_), size_t(done));
        position_ += done;
    }
    // The window is about to be dropped, and its unwritten bytes may also lie in the range being
    // read, so they go to the file first.
    if (OSIErr err = FlushWindow()) return err;
    const int32_t want = int32_t(std::min<int64_t>(n - done, int64_t(length_) - position_));
    size_t got = 0;
    if (want > 0 && (!Drain() || !HostFileRead(fd_, out + done, size_t(want), position_, &got)))
        return Fail();
    position_ += int32_t(got);
    windowStart_ = windowEnd_ = position_;
    if (int32_t(got) < want) length_ = position_; // cut short behind our back
    return done + int32_t(got) < n ? kOSIErrEOF : kOSINoErr;
}

OSIErr OSIFile::WriteLarge(const void* src, int32_t n) {
    // Whatever the window holds goes first; the block then goes to the file in one call and
    // the window is left empty behind it.
    if (OSIErr err = FlushWindow()) return err;
    if (!WriteAt(src, size_t(n), position_)) return Fail();
    position_ += n;
    if (length_ < position_) length_ = position_;
    windowStart_ = windowEnd_ = position_;
    return kOSINoErr;
}

// At the end of the file the bytes that exist are copied and the position moves past them before
// end of file is returned. Callers can't assume that a failed read left dst or the position
// unchanged.
OSIErr OSIFile::Read(void* dst, int32_t n) {
    Settle();
    if (!open_) return kOSIErrOpen;
    if (n == 0) return kOSINoErr;
    if (n < 0) return kOSIErrEOF; // a negative count never copies anything
    if (!buffer_) return ReadUnbuffered(dst, n);
    auto* out = static_cast<uint8_t*>(dst);
    // The sum is taken in 64 bits because position_ + n can pass INT32_MAX.
    if (position_ >= windowStart_ && int64_t(position_) + n < windowEnd_) {
        std::memcpy(out, buffer_ + (position_ - windowStart_), size_t(n));
        position_ += n;
        return kOSINoErr;
    }
    if (n >= bufferSize_) return ReadLarge(out, n);
    int32_t done = 0;
    while (done < n) {
        if (position_ < windowStart_ || position_ >= windowEnd_) {
            // If the file was cut short and nothing could be read, this succeeds with an empty
            // window and a lowered length_. The next turn then gets end of file, so the loop ends.
            if (OSIErr err = Refill()) return err;
        }
        const int32_t k = std::min(n - done, windowEnd_ - position_);
        std::memcpy(out + done, buffer_ + (position_ - windowStart_), size_t(k));
        done += k;
        position_ += k;
    }
    return kOSINoErr;
}

// Small writes gather in the window and mark it dirty; blocks of at least the buffer's size go
// past it. Any failure closes the stream, including a write that would pass MaxLength.
OSIErr OSIFile::Write(const void* src, int32_t n) {
    Settle();
    if (!open_) return kOSIErrOpen;
    if (n < 1) return kOSINoErr;
    if (gFailWriteIn > 0 && --gFailWriteIn == 0) return Fail();
    if (!HasRoomFor(n)) return Fail();
    if (!buffer_) return WriteUnbuffered(src, n);
    if (n >= bufferSize_) return WriteLarge(src, n);
    const auto* in = static_cast<const uint8_t*>(src);
    dirty_ = true;
    // With a 65536-byte window at 0, position 65530 and n of 10, the end would be 65540, so the
    // loop below takes over: 6 bytes fill the window, Refill writes it out, and 4 bytes start the
    // next one.
    if (position_ >= windowStart_ && int64_t(position_) + n - windowStart_ < bufferSize_) {
        std::memcpy(buffer_ + (position_ - windowStart_), in, size_t(n));
        position_ += n;
    } else {
        int32_t done = 0;
        while (done < n) {
            const int64_t windowLimit = int64_t(windowStart_) + bufferSize_;
            if (position_ < windowStart_ || position_ >= windowLimit) {
                // Refill writes only up to windowEnd_, so the end must cover the bytes copied so
                // far before the window is replaced.
                if (windowEnd_ < position_) windowEnd_ = position_;
                if (length_ < position_) length_ = position_;
                const OSIErr err = Refill();
                // End of file only means that the new window starts where the file ends, which is
                // normal when appending.
                if (err && err != kOSIErrEOF) return err;
            }
            const auto k = int32_t(
                std::min<int64_t>(n - done, int64_t(windowStart_) + bufferSize_ - position_));
            std::memcpy(buffer_ + (position_ - windowStart_), in + done, size_t(k));
            // Refill has marked the window clean, so it must be marked dirty again for the bytes
            // just copied.
            dirty_ = true;
            done += k;
            position_ += k;
            if (windowEnd_ < position_) windowEnd_ = position_;
        }
    }
    if (windowEnd_ < position_) windowEnd_ = position_;
    if (length_ < position_) length_ = position_;
    // Opens the inline path of WriteByte. For a window at 0 in a 65536-byte buffer the span is
    // 65535, so the buffer's last byte goes through Write. The lower bound of 0 matters when a
    // lowered MaxLength lies before the window, since WriteByte compares unsigned and a negative
    // span would look huge.
    writeSpan_ = std::max(0, std::min(bufferSize_ - 1, MaxLength() - windowStart_));
    return kOSINoErr;
}

// Going through Write marks the window dirty and sets writeSpan_ again, so the bytes that follow
// can be stored inline.
OSIErr OSIFile::WriteByteSlow(uint8_t value) {
    return Write(&value, 1);
}

OSIErr OSIFile::Seek(int mode, int32_t offset) {
    // Must come before the position moves: after a step back, nothing would show how far the
    // inline writes had reached.
    Settle();
    if (!open_) return kOSIErrOpen;
    int64_t target = position_;
    switch (mode) {
    case 0:
        target = offset;
        break;
    case 1:
        target = int64_t(position_) + offset;
        break;
    case 2:
        // The offset counts backwards, so 10 in a file of 100 bytes gives position 90.
        target = int64_t(length_) - offset;
        break;
    default:
        break;
    }
    // Positions outside the file are refused; the position stays where it was.
    if (target < 0 || target > length_) return kOSIErrEOF;
    position_ = int32_t(target);
    if (!buffer_) return kOSINoErr;
    // A move within the window changes only the position and leaves unwritten bytes in the buffer.
    if (position_ < windowStart_ || position_ >= windowEnd_) {
        const OSIErr err = Refill();
        if (err && err != kOSIErrEOF) return err;
    }
    return kOSINoErr;
}

OSIErr OSIFile::Truncate() {
    Settle();
    if (!open_) return kOSIErrOpen;
    // Window bytes past the cut, if written later, would make the file longer again. The Drain
    // below does the same for queued writes.
    if (OSIErr err = FlushWindow()) return err;
    length_ = position_;
    if (!Drain() || !HostFileTruncate(fd_, position_)) return Fail();
    if (buffer_) {
        // Since position_ now equals length_, this leaves an empty window and so drops the loaded
        // bytes past the cut.
        const OSIErr err = Refill();
        if (err && err != kOSIErrEOF) return err;
    }
    return kOSINoErr;
}

OSIErr OSIFile::CopyRestFrom(OSIFile& other) {
    return CopyFrom(other, other.length_ - other.position_);
}

// An error partway leaves the bytes copied so far in place and both positions moved. For n of
// 150000 the blocks are 65536, 65536 and 18928 bytes.
OSIErr OSIFile::CopyFrom(OSIFile& other, int32_t n) {
    other.Settle();
    if (n < 0 || n > other.length_ - other.position_) return kOSIErrEOF;
    // In blocks: a file of any size costs one block of memory.
    constexpr int32_t kBlock = 65536;
    // At least one byte is allocated, even when n is 0 and the loop does not run.
    std::vector<uint8_t> block(size_t(std::min(kBlock, std::max(n, 1))));
    while (n > 0) {
        const int32_t k = std::min(int32_t(block.size()), n);
        if (OSIErr err = other.Read(block.data(), k)) return err;
        if (OSIErr err = Write(block.data(), k)) return err;
        n -= k;
    }
    return kOSINoErr;
}

// Typed readers and writers: big-endian on disk.

OSIErr OSIFile::ReadShort(int16_t* v) {
    // Zeroed first so that *v gets a defined value even when the read fails. The bytes 12 34 give
    // 0x1234.
    uint8_t b[2] = {0, 0};
    const OSIErr err = Read(b, 2);
    *v = int16_t((uint16_t(b[0]) << 8) | b[1]);
    return err;
}

OSIErr OSIFile::ReadLong(int32_t* v) {
    uint8_t b[4] = {0, 0, 0, 0};
    const OSIErr err = Read(b, 4);
    *v = int32_t((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]);
    return err;
}

OSIErr OSIFile::ReadLong(float* v) {
    int32_t bits;
    const OSIErr err = ReadLong(&bits);
    std::memcpy(v, &bits, 4);
    return err;
}

OSIErr OSIFile::ReadLongs(void* array, int32_t n) {
    if (n < 0) return kOSIErrEOF;
    // The limit is 536870911 values, whose 2147483644 bytes still fit in the int32_t count passed
    // to Read.
    if (n > INT32_MAX / 4) return kOSIErrEOF;
    const OSIErr err = Read(array, n * 4);
    OSISwapLongs(array, n);
    return err;
}

OSIErr OSIFile::ReadPoint(OSIPoint* p) {
    OSIErr err = ReadShort(&p->v);
    if (!err) err = ReadShort(&p->h);
    return err;
}

OSIErr OSIFile::ReadRect(OSIRect* r) {
    OSIErr err = ReadShort(&r->top);
    if (!err) err = ReadShort(&r->left);
    if (!err) err = ReadShort(&r->bottom);
    if (!err) err = ReadShort(&r->right);
    return err;
}

OSIErr OSIFile::ReadStr255(OSIString* s) {
    // The stored form has a fixed 256 bytes, the length byte and 255 characters, however short the
    // string is.
    return Read(s->Raw(), 256);
}

// The data is a count byte, then a length byte and characters for each language. The entry
// numbered gOSILanguage is read and the others are skipped; the loop runs to the end so that the
// position lands behind the list. When the list has no such entry, *s is left unchanged and the
// call succeeds.
OSIErr OSIFile::ReadMultiLangString(OSIString* s) {
    uint8_t languages = 0;
    if (OSIErr err = ReadByte(&languages)) return err;
    for (int k = 0; k < languages; ++k) {
        uint8_t len = 0;
        if (OSIErr err = ReadByte(&len)) return err;
        if (k == gOSILanguage) {
            s->SetLength(len);
            if (OSIErr err = Read(s->Chars(), len)) return err;
        } else if (OSIErr err = Seek(1, len)) {
            return err;
        }
    }
    return kOSINoErr;
}

OSIErr OSIFile::WriteShort(int16_t v) {
    // Shifting the unsigned value puts the high byte first for negative numbers too: -2 is written
    // as FF FE.
    const uint8_t b[2] = {uint8_t(uint16_t(v) >> 8), uint8_t(v)};
    return Write(b, 2);
}

OSIErr OSIFile::WriteLong(int32_t v) {
    const auto u = uint32_t(v);
    const uint8_t b[4] = {uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)};
    return Write(b, 4);
}

OSIErr OSIFile::WriteFloat(float v) {
    int32_t bits;
    // The float's bit pattern is stored as it is, so 1.0 becomes 3F 80 00 00.
    std::memcpy(&bits, &v, 4);
    return WriteLong(bits);
}

OSIErr OSIFile::WriteLongAt(const void* p) {
    int32_t bits;
    // Because of the copy, p may be unaligned and may point to any four-byte value.
    std::memcpy(&bits, p, 4);
    return WriteLong(bits);
}

OSIErr OSIFile::WriteLongs(const void* array, int32_t n) {
    const auto* src = static_cast<const uint8_t*>(array);
    // Swapping happens in this copy, so the caller's array keeps its order. It holds 256 values,
    // and 600 values go out as 256, 256 and 88.
    uint8_t chunk[1024];
    for (int32_t i = 0; i < n;) {
        const int32_t k = std::min<int32_t>(n - i, int32_t(sizeof chunk / 4));
        std::memcpy(chunk, src + size_t(i) * 4, size_t(k) * 4);
        OSISwapLongs(chunk, k);
        if (OSIErr err = Write(chunk, k * 4)) return err;
        i += k;
    }
    return kOSINoErr;
}

OSIErr OSIFile::WritePoint(const OSIPoint& p) {
    OSIErr err = WriteShort(p.v);
    if (!err) err = WriteShort(p.h);
    return err;
}

OSIErr OSIFile::WriteRect(const OSIRect& r) {
    OSIErr err = WriteShort(r.top);
    if (!err) err = WriteShort(r.left);
    if (!err) err = WriteShort(r.bottom);
    if (!err) err = WriteShort(r.right);
    return err;
}

OSIErr OSIFile::WriteStr255(const OSIString& s) {
    // The bytes after the characters are written as zeros so equal strings give equal files.
    uint8_t raw[256] = {};
    // The extra byte is the length byte in front of the characters; at the full length of 255 this
    // fills raw exactly.
    std::memcpy(raw, s.Raw(), size_t(s.Length()) + 1);
    return Write(raw, 256);
}

OSIErr OSIFile::WriteCString(const char* text) {
    // The terminating zero is not written, so a reader has to know the length some other way.
    return Write(text, int32_t(std::strlen(text)));
}
