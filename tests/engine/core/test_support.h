#pragma once
// Shared helpers of the engine core tests: a call log and a temporary content folder.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "platform/log/log.h"
#include "tests/support/support.h"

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

using testsupport::ContentFolder;

}  // namespace coretest
