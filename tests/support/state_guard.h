#pragma once
// Include tests/support/support.h, not this file.

#include <string>

namespace testsupport {

// Puts the process-wide state a test may change back as it found it: the
// persistent data folder, the key-value store, the engine's asset root, the
// packaged assets folder, and the console switch. The scene list and parsed
// scenes are remembered per asset root and file, so restoring the root
// brings the earlier ones back. Declare it after the temporary folders it
// points at, so that it closes the store before they are removed.
class StateGuard {
 public:
  StateGuard();
  ~StateGuard();
  StateGuard(const StateGuard&) = delete;
  StateGuard& operator=(const StateGuard&) = delete;

  // Points the persistent data folder at dir with a fresh store in it.
  void UseDataFolder(const std::string& dir);
  // Makes dir the engine's asset root (scenes/, resources/ below it).
  void UseAssetRoot(const std::string& dir);
  // Keeps lines off the console for the guard's life; captures still see them.
  void Quiet();

 private:
  std::string assetRoot_;
  bool quiet_ = false;
};

// Mutes the console for one scope (tests that provoke errors on purpose);
// log captures still see every line.
class QuietConsole {
 public:
  QuietConsole();
  ~QuietConsole();
  QuietConsole(const QuietConsole&) = delete;
  QuietConsole& operator=(const QuietConsole&) = delete;
};

}  // namespace testsupport
