/*
 * Remembers the asset root on construction and lets a test redirect folders and mute the console;
 * the destructor then resets the store, both paths, the root and the console.
 */
#include "tests/support/state_guard.h"

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/kv/kv.h"
#include "platform/log/log.h"

namespace testsupport {

StateGuard::StateGuard() : assetRoot_(engine::AssetDatabase::Root()) {}

StateGuard::~StateGuard() {
  // The store holds a file of the test's data folder open: close it first.
  platform::kv::ResetDefault();
  platform::fs::SetPersistentDataPath("");
  platform::fs::SetAssetsPath("");
  engine::AssetDatabase::SetRoot(assetRoot_);
  // A guard that never muted the console leaves its switch alone.
  if (quiet_) platform::log::SetConsoleEnabled(true);
}

void StateGuard::UseDataFolder(const std::string& dir) {
  // Drops the current store, so the next use opens one under dir.
  platform::kv::ResetDefault();
  platform::fs::SetPersistentDataPath(dir);
}

void StateGuard::UseAssetRoot(const std::string& dir) { engine::AssetDatabase::SetRoot(dir); }

void StateGuard::Quiet() {
  quiet_ = true;
  platform::log::SetConsoleEnabled(false);
}

QuietConsole::QuietConsole() { platform::log::SetConsoleEnabled(false); }
QuietConsole::~QuietConsole() { platform::log::SetConsoleEnabled(true); }

}  // namespace testsupport
