#pragma once
// Include tests/support/support.h, not this file.

#include <optional>
#include <string>

namespace testsupport {

// Sets (or, with nullptr, removes) an environment variable for one scope and
// puts the earlier value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace testsupport
