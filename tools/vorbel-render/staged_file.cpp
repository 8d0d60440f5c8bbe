#include "staged_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A short fixed name, so a target name near the length limit still leaves room for it; the leading
// dot keeps it out of ordinary listings while it exists.
constexpr const char* kTemporaryName = ".vorbel-render-XXXXXX";

// The permissions of a new file: rw for everyone, less the process's umask.
constexpr mode_t kNewFileMode = 0666;
// The permission bits of a mode, set-id and sticky bits included.
constexpr mode_t kPermissionBits = 07777;

std::string systemError(int error)
{
    return std::strerror(error);
}

mode_t currentUmask()
{
    // umask can only be read by setting it; the tool is single-threaded.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

StagedFile::~StagedFile()
{
    discard();
}

std::string StagedFile::open(const std::string& target)
{
    discard();
    std::string destination = target;
    struct stat status;
    if (::lstat(target.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        // Replace the file the link names, not the link. A dangling link is replaced itself.
        if (char* resolved = ::realpath(target.c_str(), nullptr)) {
            destination = resolved;
            std::free(resolved);
        }
    }

    mode_t mode = kNewFileMode & ~currentUmask();
    if (::stat(destination.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return systemError(EISDIR);
        if (!S_ISREG(status.st_mode)) {
            // A device, pipe or socket cannot be replaced, only written to: it takes the bytes as
            // they come.
            const int fd = ::open(destination.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return systemError(errno);
            fd_ = fd;
            target_ = destination;
            return {};
        }
        // A replaced file keeps its permissions.
        mode = status.st_mode & kPermissionBits;
    }

    const std::size_t slash = destination.rfind('/');
    std::string path =
        slash == std::string::npos ? std::string() : destination.substr(0, slash + 1);
    path += kTemporaryName;
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return systemError(errno);
    fd_ = fd;
    temporary_ = name.data();
    target_ = destination;
    // mkostemp makes the file private (0600).
    if (::fchmod(fd_, mode) != 0) {
        const int error = errno;
        discard();
        return systemError(error);
    }
    return {};
}

std::string StagedFile::write(const std::string& bytes)
{
    if (fd_ < 0)
        return systemError(EBADF);
    return writeAll(fd_, bytes.data(), bytes.size());
}

std::string StagedFile::commit()
{
    if (fd_ < 0)
        return systemError(EBADF);
    const int fd = fd_;
    fd_ = -1;
    // A delayed write error (a full disk, a network file system) shows only at close.
    if (::close(fd) != 0 ||
        (!temporary_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0)) {
        const int error = errno;
        discard();
        return systemError(error);
    }
    temporary_.clear();
    return {};
}

void StagedFile::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

std::string writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return systemError(errno);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}
