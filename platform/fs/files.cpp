/*
 * Reads, replaces, lists and tidies files, reporting failed system calls through return values
 * and, in most functions, a log line. WriteFileAtomic fills a temporary file beside the target and
 * renames it into place; a process that dies in between leaves that file behind for
 * RemoveStaleTemporaryFiles. The cleaner recognises such files by the name TemporaryPathFor
 * builds, so the two must change together. Both ReadFile overloads share ReadWhole: one logs the
 * outcome, the other hands it to the caller.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/fs/fs.h"
#include "platform/log/log.h"

namespace platform::fs {
namespace {

std::string Reason(int error) { return std::error_code(error, std::generic_category()).message(); }

void Fail(std::string_view what, const std::string& path, const std::string& reason) {
  log::Error("Files: " + std::string(what) + " " + path + ": " + reason);
}

// Closes on every path out, keeping the first error of an explicit Close.
class FileDescriptor {
 public:
  // Takes ownership of the descriptor. A negative one, from a failed open, is held but never
  // closed.
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same number twice, and by then it could belong to another file.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // close() can report a late write error on some file systems; it counts.
  bool Close() {
    int fd = fd_;
    // Cleared even when close fails, so the destructor does not close the number again.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// write may take fewer bytes than it was given: if 4 of 10 go out, the next round offers the other
// 6. On false, errno still holds the reason for the caller.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      // A signal arrived before anything was written, so the same bytes are simply tried again.
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

std::string TemporaryPathFor(const std::string& path) {
  // Unique per process and call, so two writers of one file never share a
  // temporary file and interleave their bytes.
  static std::atomic<unsigned> counter{0};
  // "save.json" becomes, say, "save.json.tmp-1234-0". Staying in the target's folder keeps the
  // later rename within one file system, which rename requires.
  return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Syncing a file does not secure its folder entry; this makes a finished rename last through a
// power cut.
bool SyncFolder(const std::string& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Valid()) {
    Fail("write (sync folder)", folder, Reason(errno));
    return false;
  }
  if (::fsync(dir.Get()) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS) {
    // Some file systems cannot sync a folder at all (EINVAL); the rename
    // itself has happened, so only a real I/O error is a failure.
    Fail("write (sync folder)", folder, Reason(errno));
    return false;
  }
  return true;
}

}  // namespace

namespace {

// The read itself; fills fault and reason instead of logging.
std::optional<std::string> ReadWhole(const std::string& path, std::uint64_t maxBytes, ReadFault& fault,
                                     std::string& reason) {
  // The default for the early returns below, which then need to set only the reason.
  fault = ReadFault::Unreadable;
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.Valid()) {
    // Saved at once, since later library calls may overwrite errno.
    int error = errno;
    if (error == ENOENT) fault = ReadFault::Missing;
    reason = Reason(error);
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) {
    reason = Reason(errno);
    return std::nullopt;
  }
  // Opening a folder for reading succeeds, so it has to be ruled out here to give a clear reason.
  if (S_ISDIR(info.st_mode)) {
    reason = "is a folder";
    return std::nullopt;
  }
  auto tooLarge = [&] {
    fault = ReadFault::TooLarge;
    reason = "larger than " + std::to_string(maxBytes) + " bytes, the most this file can hold";
    return std::nullopt;
  };
  // Refuses early, before anything is read. The limit itself is allowed: with maxBytes 100, a file
  // of 100 bytes passes and one of 101 does not.
  if (info.st_size > 0 && static_cast<std::uint64_t>(info.st_size) > maxBytes) return tooLarge();
  std::string bytes;
  if (info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
  // Read to the end rather than trusting the size: files under /proc and
  // files growing while read report a size that is not their length.
  char buffer[64 * 1024];
  while (true) {
    ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      reason = Reason(errno);
      return std::nullopt;
    }
    if (got == 0) break;
    // Checked again because the reported size may be too small, and before appending, so bytes
    // never outgrows the limit.
    if (bytes.size() + static_cast<size_t>(got) > maxBytes) return tooLarge();
    bytes.append(buffer, static_cast<size_t>(got));
  }
  fault = ReadFault::None;
  return bytes;
}

}  // namespace

std::optional<std::string> ReadFile(const std::string& path, std::uint64_t maxBytes) {
  ReadFault fault = ReadFault::None;
  std::string reason;
  std::optional<std::string> bytes = ReadWhole(path, maxBytes, fault, reason);
  // A missing file is only a warning; other faults are logged as errors.
  if (fault == ReadFault::Missing) log::Warning("Files: read " + path + ": " + reason);
  else if (fault != ReadFault::None) Fail("read", path, reason);
  return bytes;
}

std::optional<std::string> ReadFile(const std::string& path, std::uint64_t maxBytes, ReadFault& fault,
                                    std::string& reason) {
  // ReadWhole leaves reason alone on success, so text from an earlier call must go.
  reason.clear();
  return ReadWhole(path, maxBytes, fault, reason);
}

// Renames the file within its folder to "<path>.<why>-<UTC time>" and returns the new path. The
// why becomes part of a file name, so it must not contain a slash.
std::optional<std::string> SetAside(const std::string& path, std::string_view why) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::string base = path + "." + std::string(why) + "-" + stamp;
  std::string target = base;
  // The stamp counts whole seconds, so a second file set aside within the same second gets "-1"
  // instead of replacing the first.
  for (int n = 1; Exists(target) && n < 1000; ++n) target = base + "-" + std::to_string(n);
  if (::rename(path.c_str(), target.c_str()) != 0) {
    Fail("set aside", path, Reason(errno));
    return std::nullopt;
  }
  return target;
}

int RemoveStaleTemporaryFiles(const std::string& dir, double maxAgeSeconds) {
  std::error_code ec;
  std::filesystem::recursive_directory_iterator it(dir, ec);
  if (ec) return 0;
  int removed = 0;
  std::time_t now = std::time(nullptr);
  for (std::filesystem::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    // The game's own subfolders (stand-in SDK state, caches) and no deeper.
    if (it.depth() >= 1) it.disable_recursion_pending();
    std::string name = it->path().filename().string();
    // The last mark counts, as the target's own name may contain ".tmp-" too. A mark at position 0
    // leaves no target name, so that file is skipped.
    size_t mark = name.rfind(".tmp-");
    if (mark == std::string::npos || mark == 0) continue;
    // "<pid>-<n>", both decimal: anything else is not one of ours.
    std::string_view rest = std::string_view(name).substr(mark + 5);
    size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) continue;
    auto digits = [](std::string_view text) {
      return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // At most nine digits of process id, 999999999, keeps stol and the usual 32-bit pid_t from
    // overflowing.
    if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)) || dash > 9) continue;
    struct stat info {};
    std::string path = it->path().string();
    // lstat does not follow links, so a symbolic link is skipped, as are folders.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    pid_t writer = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
    // Signal 0 only asks whether the process exists. ESRCH means it does not; a refusal for lack
    // of rights means it does, so the file stays unless it is old.
    bool writerGone = writer != ::getpid() && ::kill(writer, 0) != 0 && errno == ESRCH;
    // Age covers the case where another process has since been given the dead writer's id.
    bool old = std::difftime(now, info.st_mtime) > maxAgeSeconds;
    if ((writerGone || old) && ::unlink(path.c_str()) == 0) ++removed;
  }
  if (removed > 0)
    log::Important("Files: removed " + std::to_string(removed) + " temporary file(s) of interrupted saves in " + dir);
  return removed;
}

// The order matters: data is written, synced and closed before the rename, so the target's name
// leads to either the old content or the complete new one. Renaming before the sync could leave an
// empty or partial file after a crash.
bool WriteFileAtomic(const std::string& path, std::string_view bytes) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  // A bare file name has no parent part; its folder is the current one.
  if (folder.empty()) folder = ".";
  std::string temporary = TemporaryPathFor(path);

  FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!file.Valid()) {
    Fail("write", path, Reason(errno));
    return false;
  }
  // Takes the error by value, because logging and unlink may change errno.
  auto failWith = [&](int error) {
    Fail("write", path, Reason(error));
    ::unlink(temporary.c_str());
    return false;
  };
  if (!WriteAll(file.Get(), bytes)) return failWith(errno);
  if (::fsync(file.Get()) != 0) return failWith(errno);
  if (!file.Close()) return failWith(errno);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return failWith(errno);
  // False from here means the new content is already in place but may not survive a power cut.
  return SyncFolder(folder);
}

// An error while checking, such as a folder that may not be searched, also reads as false.
bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

bool Remove(const std::string& path) {
  std::error_code ec;
  bool removed = std::filesystem::remove(path, ec);
  if (ec) Fail("remove", path, ec.message());
  // Nothing at the path gives false without a log line.
  return removed && !ec;
}

bool CreateDirectories(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) {
    Fail("create folder", path, ec.message());
    return false;
  }
  // The result of create_directories is not used, because it is false for a folder that already
  // existed as well.
  if (!std::filesystem::is_directory(path, ec)) {
    Fail("create folder", path, "something that is not a folder is in the way");
    return false;
  }
  return true;
}

std::vector<std::string> ListFiles(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) {
    Fail("list", dir, ec.message());
    return names;
  }
  for (std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    // Kept apart from ec, so an entry whose type cannot be read is skipped without ending the
    // walk.
    std::error_code typeError;
    if (it->is_regular_file(typeError)) names.push_back(it->path().filename().string());
  }
  // A failed step ends the walk, but the names found before it are still returned, sorted because
  // folder order is unspecified.
  if (ec) Fail("list", dir, ec.message());
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    Fail("size", path, ec.message());
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(size);
}

}  // namespace platform::fs
