#include "platform/http/file_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace platform::http::detail {
namespace {

std::string TemporaryPathFor(const std::string& path) {
  // Unique per process and download, so two downloads of one file never
  // write into the same temporary file.
  static std::atomic<unsigned> counter{0};
  return path + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

std::string FileSink::Failure(int errorNumber) const {
  return "cannot write " + path_ + ": " + std::error_code(errorNumber, std::generic_category()).message();
}

bool FileSink::Open(const std::string& path, std::span<char> buffer, std::string& error) {
  Discard();
  path_ = path;
  temporary_ = TemporaryPathFor(path);
  buffer_ = buffer;
  used_ = 0;
  fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    error = Failure(errno);
    return false;
  }
  return true;
}

bool FileSink::Write(const char* data, std::size_t size, std::string& error) {
  while (size > 0) {
    // A piece at least as large as the buffer gains nothing from a copy.
    if (used_ == 0 && size >= buffer_.size()) {
      if (!WriteAll(fd_, data, size)) {
        error = Failure(errno);
        return false;
      }
      return true;
    }
    std::size_t taken = std::min(size, buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, data, taken);
    used_ += taken;
    data += taken;
    size -= taken;
    if (used_ == buffer_.size() && !Flush(error)) return false;
  }
  return true;
}

bool FileSink::Flush(std::string& error) {
  if (used_ > 0 && !WriteAll(fd_, buffer_.data(), used_)) {
    error = Failure(errno);
    return false;
  }
  used_ = 0;
  return true;
}

bool FileSink::Commit(std::string& error) {
  if (fd_ < 0) {
    error = Failure(EBADF);
    return false;
  }
  // Synced before the rename so that a power loss right after cannot leave
  // an empty file under the final name.
  bool ok = Flush(error);
  if (ok && ::fsync(fd_) != 0) {
    error = Failure(errno);
    ok = false;
  }
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && ok) {
    error = Failure(errno);
    ok = false;
  }
  if (ok && ::rename(temporary_.c_str(), path_.c_str()) != 0) {
    error = Failure(errno);
    ok = false;
  }
  if (!ok) ::unlink(temporary_.c_str());
  temporary_.clear();
  return ok;
}

void FileSink::Discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());
  temporary_.clear();
  used_ = 0;
}

}  // namespace platform::http::detail
