#pragma once

#include <cstddef>
#include <string>

// An output file written beside its target under a temporary name and renamed over the target
// only when complete: a reader never sees a partial file, and a run that fails leaves the target
// as it was and no temporary file behind. A replaced file keeps its permissions; a new one gets
// those of any new file there. A symbolic link has the file it names replaced. A target that is
// a device, pipe or socket cannot be replaced and is written directly instead.
//
// Every call that can fail returns the reason (the system's error text), or an empty string.
class StagedFile {
public:
    StagedFile() = default;
    // Removes the temporary file unless it was committed.
    ~StagedFile();

    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates the temporary file in the target's directory (or opens a device, pipe or socket).
    // A target that is a directory is refused.
    std::string open(const std::string& target);
    std::string write(const std::string& bytes);
    // Closes the temporary file and renames it over the target (or closes the device).
    std::string commit();
    void discard();

private:
    std::string target_;
    std::string temporary_;  // empty when the target is written directly
    int fd_ = -1;
};

// Writes all of `size` bytes to `fd`, retrying short and interrupted writes.
std::string writeAll(int fd, const char* data, std::size_t size);
