#pragma once
// FileDescriptor: owns one POSIX file descriptor and closes it when it goes, for the readers and
// writers of the data folder that work below the stream level (exclusive creation, flushing).
#include <unistd.h>

#include <utility>

namespace engine {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // Closes now and reports the close's own error (a delayed write error shows up here).
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

} // namespace engine
