/*
 * Holds the process-wide store in a function-local static, with a flag beside it that decides when
 * the file is opened.
 */
#include <filesystem>

#include "platform/fs/fs.h"
#include "platform/kv/kv.h"

namespace platform::kv {
namespace {

struct DefaultState {
  KeyValueStore store;
  bool opened = false;
};

DefaultState& GetDefault() {
  static DefaultState state;
  return state;
}

}  // namespace

KeyValueStore& Default() {
  DefaultState& state = GetDefault();
  if (!state.opened) {
    // Set whatever Open returns, so a failed Open is not retried on each call.
    state.opened = true;
    state.store.Open((std::filesystem::path(fs::PersistentDataPath()) / DEFAULT_FILE_NAME).string());
  }
  return state.store;
}

void ResetDefault() {
  DefaultState& state = GetDefault();
  state.store.Close();
  state.opened = false;
}

}  // namespace platform::kv
