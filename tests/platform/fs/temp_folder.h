#pragma once
// A fresh folder per test, removed with everything in it afterwards.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/log/log.h"

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = ::testing::TempDir() + "dw-fs-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Keeps errors provoked on purpose off the console; captures still see them.
class QuietConsole {
 public:
  QuietConsole() { platform::log::SetConsoleEnabled(false); }
  ~QuietConsole() { platform::log::SetConsoleEnabled(true); }
};
