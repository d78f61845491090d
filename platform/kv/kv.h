#pragma once
// The local key-value store: string keys to an int, a float or a string,
// kept across launches in one SQLite file (the game's is
// "<persistent data folder>/prefs.sqlite", reached through Default()).
//
// Durability: every Set and Delete is its own committed transaction, written
// to the write-ahead log before the call returns, so it survives a crash or
// kill of the process from then on. Save() additionally syncs the log to the
// disk, which makes everything so far survive a power loss too. A write costs
// one small append to the log (tens of microseconds); Save costs an fsync
// (milliseconds on a disk). Reads are one indexed lookup.
//
// A key holds one type: setting a value of another type replaces the old
// one, and reading with another type gives the default. Keys and values are
// bound as parameters, never pasted into SQL, and may hold any bytes; values
// are never written to the log. An empty key is stored like any other (the
// game's own guard refuses empty keys with its own message).
//
// Failures never reach the caller as exceptions: a Set returns false, a Get
// its default, and one line starting "Store: " names the key or file and the
// reason. One store object per thread; the game uses it from the main thread.

#include <memory>
#include <string>
#include <string_view>

namespace platform::kv {

class KeyValueStore {
 public:
  KeyValueStore();
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // Opens (or creates, with its folder) the store file, closing any store
  // opened before. A file that is not a store (garbage bytes, a damaged or a
  // foreign database) is moved aside to "<path>.corrupt", logged, and a fresh
  // store is made in its place. When the file cannot be opened at all (no
  // permission, a folder in the way) the failure is logged, false is
  // returned and the store keeps its values in memory for this run, so the
  // game still works. Checks the whole file once (fast for a preferences
  // store of a few kilobytes).
  bool Open(const std::string& path);

  // Closes the file; further Sets fail and Gets give their defaults until the
  // next Open. Called by the destructor.
  void Close();

  // Whether a store is open (on its file, or in memory after a failed Open).
  bool IsOpen() const;
  // The file behind the store; empty when closed or in memory.
  const std::string& Path() const;

  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);

  // The stored value of that type, or defaultValue when the key is missing
  // or holds another type.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  bool HasKey(std::string_view key) const;
  // True when the key existed and is gone now.
  bool DeleteKey(std::string_view key);
  // Removes every key.
  bool DeleteAll();

  // Every value is already committed; this syncs the write-ahead log to the
  // disk and folds it into the file, so the values also survive a power loss.
  bool Save();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// File name of the game's store inside the persistent data folder.
inline constexpr const char* DEFAULT_FILE_NAME = "prefs.sqlite";

// The process-wide store of the game, opened on first use at
// <persistent data folder>/prefs.sqlite. The object lives for the whole
// process, so references to it never dangle.
KeyValueStore& Default();

// Closes the default store; the next Default() opens it again in the
// persistent data folder of that moment. Tests point the folder at a
// temporary one (platform::fs::SetPersistentDataPath) and then call this.
void ResetDefault();

}  // namespace platform::kv
