/*
 * Makes a uniquely named folder with mkdtemp, fills it on request and deletes the tree when the
 * object goes. Failures to make the folder or to write a file are non-fatal gtest failures, so the
 * test body carries on after them.
 */
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace testsupport {

TempFolder::TempFolder(std::string_view tag) {
  std::string pattern = ::testing::TempDir() + std::string(tag) + "-XXXXXX";
  // mkdtemp replaces the six X in pattern itself, so path_ may be taken only after this call.
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder " << pattern;
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload reports a failed removal through ec instead of throwing out of a
  // destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::Write(const std::string& relative, std::string_view bytes) const {
  const std::filesystem::path file = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << file;
  return file.string();
}

std::vector<std::string> TempFolder::Names() const {
  std::vector<std::string> names;
  std::error_code ec;
  // With ec, a folder that cannot be opened gives an empty list.
  for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testsupport
