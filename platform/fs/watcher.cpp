/*
 * Turns inotify events into file names relative to a root folder. Start opens a non-blocking
 * descriptor and sets a watch on the root and the folders below it, and the folders map leads from
 * a watch number back to the folder's name. Poll drains the descriptor, joins that name with the
 * one in the event, and has newly appeared folders scanned and watched in the same pass. Until
 * Start has succeeded, Poll returns an empty list.
 */
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "platform/fs/fs.h"
#include "platform/log/log.h"

namespace platform::fs {

struct FolderWatcher::State {
  int fd = -1;
  std::string root;
  std::unordered_map<int, std::string> folders;  // watch -> folder relative to the root ("" the root)

  void Watch(const std::string& relative) {
    std::string path = relative.empty() ? root : root + "/" + relative;
    // IN_CREATE is needed to notice new folders; Poll skips it for files. IN_ONLYDIR makes the
    // call fail for a path that is not a folder.
    constexpr uint32_t MASK = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE | IN_ONLYDIR;
    int wd = inotify_add_watch(fd, path.c_str(), MASK);
    if (wd < 0) {
      platform::log::Warning("Files: cannot watch " + path + ": " + std::strerror(errno));
      return;
    }
    // inotify gives the same number for a folder it already watches, so a repeat replaces the
    // entry instead of doubling it.
    folders[wd] = relative;
  }
  // Watches a folder and those below it. Files already in a folder that
  // appeared while running were written before its watch: they go to `found`.
  void WatchTree(const std::string& relative, std::vector<std::string>* found = nullptr) {
    // The watch comes before the listing; in the other order a file written between the two would
    // be missed by both.
    Watch(relative);
    std::error_code ec;
    std::string path = relative.empty() ? root : root + "/" + relative;
    for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::string name = std::filesystem::relative(it->path(), root, ec).generic_string();
      if (it->is_directory(ec)) Watch(name);
      else if (found && std::find(found->begin(), found->end(), name) == found->end()) found->push_back(name);
    }
  }
};

FolderWatcher::FolderWatcher() : state_(std::make_unique<State>()) {}

FolderWatcher::~FolderWatcher() {
  if (state_->fd >= 0) close(state_->fd);
}

bool FolderWatcher::Start(const std::string& root) {
  // Closing the descriptor drops its watches too, so a second Start begins afresh.
  if (state_->fd >= 0) close(state_->fd);
  state_->folders.clear();
  state_->root = root;
  state_->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (state_->fd < 0) {
    platform::log::Error("Files: cannot watch " + root + ": " + std::strerror(errno));
    return false;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    platform::log::Error("Files: cannot watch " + root + ": not a folder");
    close(state_->fd);
    state_->fd = -1;
    return false;
  }
  state_->WatchTree("");
  return true;
}

bool FolderWatcher::IsWatching() const { return state_->fd >= 0; }

std::vector<std::string> FolderWatcher::Poll() {
  std::vector<std::string> changed;
  if (state_->fd < 0) return changed;
  // Events are read in place through a cast, so the buffer needs their alignment.
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    ssize_t n = read(state_->fd, buffer, sizeof buffer);
    if (n <= 0) break;  // EAGAIN: nothing more now
    for (char* p = buffer; p < buffer + n;) {
      auto* e = reinterpret_cast<inotify_event*>(p);
      // Advances before any continue below. len includes the name's padding: a 16-byte header with
      // a len of 16 moves on by 32.
      p += sizeof(inotify_event) + e->len;
      auto folder = state_->folders.find(e->wd);
      // A len of 0 marks an event about the watched folder itself, with no name to report.
      if (folder == state_->folders.end() || e->len == 0) continue;
      // Folder "levels" and event name "one.json" give "levels/one.json".
      std::string name = folder->second.empty() ? e->name : folder->second + "/" + e->name;
      if (e->mask & IN_ISDIR) {
        if (e->mask & (IN_CREATE | IN_MOVED_TO)) state_->WatchTree(name, &changed);
        continue;
      }
      if (e->mask & IN_CREATE) continue;  // its content follows with the write
      if (std::find(changed.begin(), changed.end(), name) == changed.end()) changed.push_back(name);
    }
  }
  return changed;
}

}  // namespace platform::fs
