// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A read-only file behind a 64 KiB buffer, with the read and lseek shapes that
// libmpg123's replaceable reader expects. libmpg123's own reader makes two read()
// calls per frame; this one makes one per 64 KiB, which makes a frame scan about
// ten times faster. Not thread-safe.
class BufferedFile {
  public:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    // Opens `path`; throws DecodeError naming the file and the reason (no such
    // file, a folder or other non-regular file, unreadable, empty).
    explicit BufferedFile(const std::string& path);
    ~BufferedFile();
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    // Like POSIX read() and lseek(): bytes read (0 at the end, -1 on an error),
    // and the new offset (-1 on an error).
    std::int64_t read(void* out, std::size_t bytes);
    off_t seek(off_t offset, int whence);

    // Reads at `offset` without moving the read position; returns the bytes read.
    std::size_t readAt(std::int64_t offset, void* out, std::size_t bytes) const;

    // From any thread: every read from now on fails, so that a scan under
    // way ends at its next read.
    void cancel() noexcept { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }

    std::int64_t size() const { return size_; }
    const std::string& path() const { return path_; }

    // The callbacks for mpg123_replace_reader_handle; `handle` is a BufferedFile.
    static ssize_t readCallback(void* handle, void* out, std::size_t bytes);
    static off_t seekCallback(void* handle, off_t offset, int whence);

  private:
    bool refill();

    std::string path_;
    int fd_ = -1;
    std::int64_t size_ = 0;
    std::vector<unsigned char> buffer_;
    std::int64_t bufferStart_ = 0;  // file offset of buffer_[0]
    std::size_t bufferFill_ = 0;    // valid bytes in buffer_
    std::size_t bufferPos_ = 0;     // next byte to hand out
    std::atomic<bool> cancelled_{false};
};

}  // namespace engine
