#pragma once
// Shared helpers of the engine core tests: a call log and a temporary content folder.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "platform/log/log.h"

namespace coretest {

// Records lifecycle calls as "name:Call".
inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class Probe : public engine::Component {
 public:
  std::string label = "probe";
  int updates = 0;
  void Awake() override { Calls().push_back(label + ":Awake"); }
  void OnEnable() override { Calls().push_back(label + ":OnEnable"); }
  void Start() override { Calls().push_back(label + ":Start"); }
  void Update() override {
    ++updates;
    Calls().push_back(label + ":Update");
  }
  void FixedUpdate() override { Calls().push_back(label + ":FixedUpdate"); }
  void LateUpdate() override { Calls().push_back(label + ":LateUpdate"); }
  void OnDisable() override { Calls().push_back(label + ":OnDisable"); }
  void OnDestroy() override { Calls().push_back(label + ":OnDestroy"); }
};

// A folder of content files that lives for one test.
class ContentFolder {
 public:
  ContentFolder() {
    static int counter = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("dw-core-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(root_);
    previous_ = engine::AssetDatabase::Root();
    engine::AssetDatabase::SetRoot(root_.string());
  }
  ~ContentFolder() {
    engine::AssetDatabase::SetRoot(previous_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  void Write(const std::string& relative, const std::string& text) {
    auto path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  std::string Root() const { return root_.string(); }

 private:
  std::filesystem::path root_;
  std::string previous_;
};

}  // namespace coretest
