#pragma once

#include "platform/file.h"

#include <cstdint>
#include <future>
#include <memory>

namespace morvane {

// The bytes of a file that come next, read on a thread of its own while the calling thread
// expands what it read before, so that the workers expanding one plane's runs do not wait for
// the next plane's bytes. While one lives it is the calling thread's read-ahead of its file
// (see of): the plane reader starts it on the bytes after those it is about to expand and takes
// its next bytes from it where they are held. What is taken are the file's own bytes at the
// same offsets, so a read gives the same bytes, and fails the same way, with or without it.
// With one worker thread, with the allocation-failure hook armed (its count must fall on the
// same allocation on every run) or when no thread can be started, nothing is read ahead.
class ReadAhead {
public:
    // What one read ahead takes at most.
    static constexpr std::uint64_t kBytes = std::uint64_t{4} << 20;

    // Becomes the calling thread's read-ahead of file until it is destroyed.
    explicit ReadAhead(File &file);
    // Waits for a read still running; the read-ahead the thread had before comes back.
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // The calling thread's read-ahead of file, or null.
    static ReadAhead *of(const File &file);

    // Begins reading the bytes from offset on (up to kBytes, to the file's end), unless a read
    // is running or half of that from offset on is held already.
    void start(std::uint64_t offset);
    // Copies the bytes held from the file's position on into out, at most n, waiting for a read
    // still running, and moves the position past them. Returns how many were copied: 0 when the
    // position's byte is not held, fewer than n when the rest is for the caller to read.
    std::uint64_t take(std::uint8_t *out, std::uint64_t n);

    // A buffer of the plane reader's window, one plane at a time: the one given back last
    // (capacity set to its size) or none, so that each plane's window is not fresh pages.
    std::unique_ptr<std::uint8_t[]> lendWindow(std::uint64_t &capacity);
    void giveBackWindow(std::unique_ptr<std::uint8_t[]> window, std::uint64_t capacity);

private:
    // Waits for a read still running and holds what it read (nothing when it failed).
    void settle();

    File &file_;
    ReadAhead *outer_;
    const bool enabled_;
    std::unique_ptr<std::uint8_t[]> bytes_;
    // The file's bytes [from_, from_ + held_) are bytes_[0, held_).
    std::uint64_t from_ = 0;
    std::uint64_t held_ = 0;
    // A read running into bytes_, of the bytes from pendingFrom_ on; its result is their count.
    std::future<std::uint64_t> pending_;
    std::uint64_t pendingFrom_ = 0;
    std::unique_ptr<std::uint8_t[]> window_;
    std::uint64_t windowCapacity_ = 0;
};

} // namespace morvane
