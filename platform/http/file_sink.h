#pragma once
// Writes a download into a temporary file beside its target and moves it into
// place only when the download succeeded.

#include <cstddef>
#include <span>
#include <string>

namespace platform::http::detail {

class FileSink {
 public:
  FileSink() = default;
  ~FileSink() { Discard(); }
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  // False with error set when the temporary file cannot be made.
  bool Open(const std::string& path, std::span<char> buffer, std::string& error);
  bool IsOpen() const { return fd_ >= 0; }
  bool Write(const char* data, std::size_t size, std::string& error);
  // Flushes, syncs and renames over the target. On failure nothing is left
  // under either name.
  bool Commit(std::string& error);
  // Closes and removes the temporary file; the target is not touched.
  void Discard();

 private:
  bool Flush(std::string& error);
  std::string Failure(int errorNumber) const;

  std::string path_;
  std::string temporary_;
  std::span<char> buffer_;
  std::size_t used_ = 0;
  int fd_ = -1;
};

}  // namespace platform::http::detail
