#pragma once
// ClearOnExit: a guard for the "a request is running" flags of the
// back-end's routines. Part of backend.h.

#include <memory>

namespace Plimsa::SDK {

// Clears a shared flag when the routine holding it ends or is stopped, so a
// routine destroyed mid-wait never leaves its flag set (and every later
// request refused). The flag is shared because callbacks may outlive the
// routine. Costs nothing but the shared pointer.
class ClearOnExit {
 public:
  explicit ClearOnExit(std::shared_ptr<bool> flag) : flag_(std::move(flag)) {}
  ~ClearOnExit() {
    if (flag_) *flag_ = false;
  }
  ClearOnExit(const ClearOnExit&) = delete;
  ClearOnExit& operator=(const ClearOnExit&) = delete;

 private:
  std::shared_ptr<bool> flag_;
};

}  // namespace Plimsa::SDK
