#pragma once
// Level hot reload (--watch): follows the content folder and brings changed
// files into the running game. A changed level scene, prefab, material or
// other resource drops its parsed scene or its asset and restarts the
// current level from the new files; a changed language file of the current
// language loads again, so labels show the new text. A file that does not
// load is reported on screen (a line in the log's error colour on the
// overlay layer) and the old content keeps running; the report goes once a
// changed file loads again.

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "platform/fs/fs.h"

namespace app {

class ContentReloader {
 public:
  // Starts following the content folder; false (with its log line) when it cannot.
  bool Start(const std::string& assetsRoot);
  // Once a frame, between frames: takes the files changed since the last
  // call without waiting and applies them. Costs one non-blocking read when
  // nothing changed.
  void Poll(engine::World& world);
  // What the on-screen report says ("" when it shows nothing).
  const std::string& Report() const { return report_; }

 private:
  // "" when the file loads and was taken in, else why it does not load.
  std::string Apply(engine::World& world, const std::string& file);
  void ShowReport(const std::string& text);
  bool RestartLevel(engine::World& world);

  platform::fs::FolderWatcher watcher_;
  std::string root_;
  std::string report_;
  std::string restartScene_;  // a level to restart once it can be
  engine::Ref<engine::GameObject> overlay_;
  engine::Ref<engine::Text> text_;
};

}  // namespace app
