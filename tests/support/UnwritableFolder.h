// A folder that nobody can write into while the guard lives, root included
// (root ignores the mode bits, so it also gets the immutable flag). ok() is
// false where the file system cannot do it; tests then skip.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

class UnwritableFolder {
  public:
    explicit UnwritableFolder(const std::string& path) : path_(path) {
        ok_ = ::chmod(path.c_str(), 0555) == 0;
        if (ok_ && ::geteuid() == 0) {
            immutable_ = SetImmutable(true);
            ok_ = immutable_;
        }
    }
    ~UnwritableFolder() {
        if (immutable_) {
            SetImmutable(false);
        }
        ::chmod(path_.c_str(), 0755);
    }
    bool ok() const { return ok_; }

  private:
    bool SetImmutable(bool on) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
    std::string path_;
    bool ok_ = false;
    bool immutable_ = false;
};
