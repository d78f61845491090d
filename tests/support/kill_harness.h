#pragma once
// Include tests/support/support.h, not this file.

#include <chrono>
#include <functional>
#include <string>

namespace testsupport {

// What a killed child left: the bytes it reported, and how it ended.
struct KilledChild {
  std::string reports;       // every byte written to its report pipe, in order
  bool killed = false;       // it ended by the harness's SIGKILL
  int exitStatus = -1;       // its exit status when it ended by itself
  bool forked = false;       // false: no child could be started
};

// The child's work: runs forever, writing to reportFd to say how far it got;
// it must never return (the harness ends the child with _exit if it does).
using ChildWork = std::function<void(int reportFd)>;

// Forks a child that runs work, waits for its first report so the kill lands
// inside the work, lets it run `delay` more while reading its reports, then
// kills it with SIGKILL and reaps it. The delay is real time on purpose: the
// point of such a test is a kill at a real, random moment. Costs one fork
// and `delay` of wall time.
KilledChild RunAndKill(const ChildWork& work, std::chrono::microseconds delay);

}  // namespace testsupport
