#pragma once
// Files and folders: where the game keeps its data, where its packaged assets
// are, and whole-file reads and writes.
//
// Nothing here throws. A failure returns false, std::nullopt or an empty value
// and logs one line "Files: <what> <path>: <reason>". Paths are UTF-8 strings,
// relative ones resolve against the working folder. Main thread only, like the
// rest of the game; the folder settings are guarded so a stray call from
// another thread cannot tear them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fs {

// ---- Folders -------------------------------------------------------------

// The folder of the player's data (key-value store, save file, caches):
// the folder set with SetPersistentDataPath, else $XDG_DATA_HOME/doodlewick,
// else ~/.local/share/doodlewick. It is created (mode 0700, the data is the
// player's own) when missing; each call costs one stat. When it cannot be
// created the path is still returned and the failure logged, so later
// writes fail with a clear line instead of landing somewhere else.
std::string PersistentDataPath();

// Replaces the persistent data folder (the --data-dir option); an empty
// string goes back to the default. Created on the next PersistentDataPath.
void SetPersistentDataPath(std::string dir);

// The packaged read-only assets folder: the first existing one of the folder
// set with SetAssetsPath (the --assets option), $DOODLEWICK_ASSETS,
// <folder of the executable>/assets, <folder of the executable>/../share/doodlewick.
// Resolved once and remembered; when none exists one line is logged and the
// first candidate is returned, so reads fail naming a real path.
std::string AssetsPath();

// Sets the assets folder; an empty string drops the setting. Either way the
// folder is resolved again on the next AssetsPath (this also picks up a
// changed $DOODLEWICK_ASSETS).
void SetAssetsPath(std::string dir);

// AssetsPath() + "/streaming": the packaged files the game reads by name.
std::string StreamingAssetsPath();

// ---- Files -----------------------------------------------------------------

// The largest file ReadFile takes when the caller names no bound: far above
// any save, cache or packaged file of the game, far below what would not fit
// in memory.
inline constexpr std::uint64_t DEFAULT_READ_LIMIT = 256ull << 20;

// The whole file, byte for byte (binary-safe). Missing or unreadable: nullopt
// and a log line. A file larger than maxBytes (by its size or by what is read:
// a sparse or growing file) is refused the same way without reading on, so
// a huge file never costs more than maxBytes of memory. Reads the file in
// one go: meant for saves, caches and assets, not for streams.
std::optional<std::string> ReadFile(const std::string& path, std::uint64_t maxBytes = DEFAULT_READ_LIMIT);

// Why ReadFile failed, for a caller that must tell "nothing there" from "there
// but not readable" (a missing file must not be set aside; an unreadable one
// must not be overwritten).
enum class ReadFault { None, Missing, Unreadable, TooLarge };

// ReadFile that says why it failed instead of logging (fault is None and
// reason empty on success), for a caller that logs one line of its own.
std::optional<std::string> ReadFile(const std::string& path, std::uint64_t maxBytes, ReadFault& fault,
                                    std::string& reason);

// Moves a stored file that did not read cleanly out of the way, so the next
// save cannot replace what may still be recovered by hand: renames it to
// "<path>.<why>-<UTC time>" (why: "unreadable", "damaged", ...; a number is
// appended when that name is taken). Returns the new path, or nullopt with
// a log line when the rename failed (then the caller must not overwrite the
// file either). Costs one rename.
std::optional<std::string> SetAside(const std::string& path, std::string_view why);

// Removes the temporary files that WriteFileAtomic leaves when the process
// dies mid-write ("<name>.tmp-<pid>-<n>" in dir or one folder below) whose writer is no
// longer running or that are older than maxAgeSeconds. Other files, and
// temporary files of a live writer, are left alone. Returns how many were
// removed; one log line per call that removed any. Costs one listing of dir
// and of each folder in it.
int RemoveStaleTemporaryFiles(const std::string& dir, double maxAgeSeconds = 3600);

// Replaces the file with bytes so that a crash or power loss at any moment
// leaves either the old or the new content, never a mixture: writes a
// temporary file beside it, fsyncs it, renames it over the old one and
// fsyncs the folder. The folder must exist. Costs two fsyncs (milliseconds
// on a disk). A crash in the middle can leave a "<name>.tmp-*" file beside
// the target; the target itself stays whole.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);

// Whether a file or folder exists at path. Never logs.
bool Exists(const std::string& path);

// Removes a file or an empty folder. A missing path returns false without a
// log line (nothing was there to remove); other failures log.
bool Remove(const std::string& path);

// Creates the folder and its missing parents. True when the folder exists
// afterwards (also when it already did).
bool CreateDirectories(const std::string& path);

// Names (not paths) of the regular files directly in dir, in byte order.
// A missing or unreadable folder gives an empty list and a log line.
std::vector<std::string> ListFiles(const std::string& dir);

// Size of the file in bytes; nullopt and a log line when it cannot be read.
std::optional<std::uint64_t> FileSize(const std::string& path);

// ---- Watching a folder ------------------------------------------------------

// Follows a folder tree for files written, moved in, moved out or removed
// (inotify; folders made later are followed too). Poll never waits, so a
// game loop can call it once a frame.
class FolderWatcher {
 public:
  FolderWatcher();
  ~FolderWatcher();
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  // Starts following `root` and every folder below it; false with one log
  // line when it cannot. Costs one watch per folder.
  bool Start(const std::string& root);
  bool IsWatching() const;
  // The files changed since the last call, relative to the root with "/",
  // each once, in the order first seen. One non-blocking read; nothing when
  // nothing changed.
  std::vector<std::string> Poll();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::fs
