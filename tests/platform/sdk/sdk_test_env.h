#pragma once
// A fresh persistent data folder and fresh SDK stand-ins for each test.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "platform/sdk/sdk.h"

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = ::testing::TempDir() + "dw-sdk-XXXXXX";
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

// Sets (or, with nullptr, removes) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

inline void FreshSdk(const std::string& dataDir) {
  platform::fs::SetPersistentDataPath(dataDir);
  platform::sdk::Attribution::ResetForNewLaunch();
  platform::sdk::DevicePlugin::ClearScript();
  platform::sdk::Device::SetNetworkReachable(true);
  platform::sdk::Device::ResetNetworkFacts();
  platform::sdk::Device::SetAdvertisingIdOptOut(false);
}

class SdkTest : public ::testing::Test {
 protected:
  SdkTest() {
    platform::log::SetConsoleEnabled(false);
    FreshSdk(data.Path());
  }
  ~SdkTest() override {
    FreshSdk("");
    platform::log::SetConsoleEnabled(true);
  }

  TempFolder data;
  platform::log::Capture log;
};
