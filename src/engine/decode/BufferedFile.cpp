// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/decode/BufferedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/LocalPath.h"
#include "engine/decode/Decoder.h"

namespace engine {

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& why) {
    throw DecodeError(path + ": " + why);
}

}  // namespace

BufferedFile::BufferedFile(const std::string& path) : path_(path) {
    // Non-blocking, so a named pipe cannot hold the open; regular files ignore it.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        // Saved at once, since the calls that build the message may change errno.
        const int err = errno;
        fail(path, reasonOf(err).toStdString());
    }
    struct stat st {};
    const char* why = nullptr;
    if (::fstat(fd_, &st) != 0)
        why = std::strerror(errno);  // fstat of an open file: rare enough for the system's words
    else if (S_ISDIR(st.st_mode))
        why = "it is a folder, not a file";
    else if (!S_ISREG(st.st_mode))
        why = "not a regular file";
    else if (st.st_size == 0)
        why = "empty file";
    // The destructor does not run when a constructor throws, so the descriptor is closed by hand
    // first.
    if (why) {
        ::close(fd_);
        fail(path, why);
    }
    size_ = st.st_size;
    buffer_.resize(kBufferSize);
}

BufferedFile::~BufferedFile() {
    ::close(fd_);
}

// Loads the block after the buffered one, once that is used up. True with bufferFill_ at 0 means
// the end of the file; false means a read error.
bool BufferedFile::refill() {
    bufferStart_ += static_cast<std::int64_t>(bufferFill_);
    // Emptied before the read, so that after a failure the position still stands at bufferStart_
    // and a later call tries the same block again.
    bufferFill_ = bufferPos_ = 0;
    for (;;) {
        // pread takes its own offset and leaves the descriptor's alone, so readAt can be called
        // between refills without disturbing them.
        const ssize_t got = ::pread(fd_, buffer_.data(), buffer_.size(), bufferStart_);
        if (got >= 0) {
            bufferFill_ = static_cast<std::size_t>(got);
            return true;
        }
        if (errno != EINTR) return false;
    }
}

std::int64_t BufferedFile::read(void* out, std::size_t bytes) {
    // Checked once a call: a cancel that comes during the loop below takes effect at the next
    // read.
    if (cancelled()) return -1;
    auto* dst = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    while (done < bytes) {
        if (bufferPos_ == bufferFill_) {
            // Bytes already copied are reported before the error; if the error lasts, the next
            // call returns -1.
            if (!refill()) return done > 0 ? static_cast<std::int64_t>(done) : -1;
            if (bufferFill_ == 0) break;  // end of file
        }
        const std::size_t n = std::min(bytes - done, bufferFill_ - bufferPos_);
        std::memcpy(dst + done, buffer_.data() + bufferPos_, n);
        bufferPos_ += n;
        done += n;
    }
    return static_cast<std::int64_t>(done);
}

off_t BufferedFile::seek(off_t offset, int whence) {
    // The position as the caller sees it is the next byte to hand out, not the end of the last
    // block read.
    const std::int64_t here = bufferStart_ + static_cast<std::int64_t>(bufferPos_);
    std::int64_t target = offset;
    if (whence == SEEK_CUR)
        target += here;
    else if (whence == SEEK_END)
        target += size_;
    else if (whence != SEEK_SET)
        return -1;
    if (target < 0) return -1;
    // A seek inside the buffer keeps it: libmpg123 steps back a few bytes often.
    if (target >= bufferStart_ && target <= bufferStart_ + static_cast<std::int64_t>(bufferFill_)) {
        // The upper bound is included: bufferPos_ then equals bufferFill_ and the next read
        // refills from there. With a full buffer starting at 65536, target 70000 gives 4464.
        bufferPos_ = static_cast<std::size_t>(target - bufferStart_);
    } else {
        // The file is not touched until the next read. A target past the end is accepted, and
        // reads there return 0.
        bufferStart_ = target;
        bufferFill_ = bufferPos_ = 0;
    }
    return static_cast<off_t>(target);
}

std::size_t BufferedFile::readAt(std::int64_t offset, void* out, std::size_t bytes) const {
    if (offset < 0) return 0;
    const ssize_t got = ::pread(fd_, out, bytes, offset);
    // An error and the end of the file both give 0, and a read can be short, so callers compare
    // the count with what they asked for.
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

ssize_t BufferedFile::readCallback(void* handle, void* out, std::size_t bytes) {
    return static_cast<ssize_t>(static_cast<BufferedFile*>(handle)->read(out, bytes));
}

off_t BufferedFile::seekCallback(void* handle, off_t offset, int whence) {
    return static_cast<BufferedFile*>(handle)->seek(offset, whence);
}

}  // namespace engine
