#pragma once
// Include tests/support/support.h, not this file.

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A fresh folder under the test temporary folder, removed with everything
// in it when the object goes. A folder that cannot be made fails the test.
class TempFolder {
 public:
  // tag starts the folder's name, to tell whose leftovers are whose.
  explicit TempFolder(std::string_view tag = "dw-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  // Writes bytes to <relative> below the folder, making the folders between;
  // returns the file's full path.
  std::string Write(const std::string& relative, std::string_view bytes) const;
  // The names directly inside, sorted.
  std::vector<std::string> Names() const;

 private:
  std::string path_;
};

}  // namespace testsupport
