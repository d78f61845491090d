#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "platform/fs/fs.h"
#include "platform/kv/kv.h"
#include "platform/log/log.h"

namespace platform::kv {
namespace {

// Stored in the t column; the numbers are part of the file format.
enum class ValueType : int { INT = 1, FLOAT = 2, STRING = 3 };

constexpr const char* SCHEMA =
    "CREATE TABLE IF NOT EXISTS kv(k TEXT PRIMARY KEY, t INTEGER NOT NULL, v BLOB) WITHOUT ROWID";
constexpr const char* UPSERT_SQL =
    "INSERT INTO kv(k, t, v) VALUES(?1, ?2, ?3) ON CONFLICT(k) DO UPDATE SET t = excluded.t, v = excluded.v";
constexpr const char* SELECT_SQL = "SELECT t, v FROM kv WHERE k = ?1";
constexpr const char* EXISTS_SQL = "SELECT 1 FROM kv WHERE k = ?1";
constexpr const char* DELETE_SQL = "DELETE FROM kv WHERE k = ?1";
constexpr const char* DELETE_ALL_SQL = "DELETE FROM kv";

// Another process (a second game window on the same data folder) may hold
// the write lock for a moment; waiting this long beats failing the write.
constexpr int BUSY_TIMEOUT_MS = 2000;

// SQLite reads a null pointer as SQL NULL; an empty key or value must stay
// an empty text or blob.
const char* NonNull(std::string_view bytes) { return bytes.empty() ? "" : bytes.data(); }

// SQLite takes lengths as int; a longer key or value is refused, not cut.
bool FitsSqlite(std::string_view bytes) { return bytes.size() <= static_cast<size_t>(INT_MAX); }

enum class OpenOutcome { OPENED, NOT_A_STORE, FAILED };

struct Statements {
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* exists = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* removeAll = nullptr;
};

// Resets a shared prepared statement however the call using it ends.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementUse() {
    if (!statement_) return;  // the store is closed
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

  void BindKey(std::string_view key) {
    sqlite3_bind_text(statement_, 1, NonNull(key), static_cast<int>(key.size()), SQLITE_STATIC);
  }
  sqlite3_stmt* Get() const { return statement_; }

 private:
  sqlite3_stmt* statement_;
};

bool IsDamage(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

void MoveAside(const std::string& path) {
  // The log and journal beside a damaged file belong to it: left in place,
  // SQLite would replay them into the fresh store.
  std::rename(path.c_str(), (path + ".corrupt").c_str());
  std::rename((path + "-wal").c_str(), (path + ".corrupt-wal").c_str());
  std::rename((path + "-journal").c_str(), (path + ".corrupt-journal").c_str());
  std::remove((path + "-shm").c_str());
}

}  // namespace

struct KeyValueStore::Impl {
  sqlite3* db = nullptr;
  Statements statements;
  std::string path;

  ~Impl() { Close(); }

  void Close() {
    for (sqlite3_stmt* statement : {statements.upsert, statements.select, statements.exists, statements.remove,
                                    statements.removeAll})
      sqlite3_finalize(statement);
    statements = {};
    // The last connection to close folds the write-ahead log into the file.
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    path.clear();
  }

  std::string LastError() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
  std::string Where() const { return path.empty() ? " (in memory)" : " in " + path; }

  // Runs one statement that may return rows; returns its SQLite code and the
  // first column of its first row.
  int RunScalar(const char* sql, std::string* firstValue = nullptr) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW && firstValue) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      *firstValue = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  OpenOutcome TryOpen(const std::string& file, std::string& reason) {
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
      reason = LastError();
      Close();
      return IsDamage(code) ? OpenOutcome::NOT_A_STORE : OpenOutcome::FAILED;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);

    // The file is checked before anything changes it (the table is only
    // created when missing), so a damaged file or another program's kv
    // table is set aside exactly as it was found.
    std::string check;
    if ((rc = RunScalar("PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc);
    if (check != "ok") {
      reason = "damaged: " + check;
      Close();
      return OpenOutcome::NOT_A_STORE;
    }
    if ((rc = RunScalar(SCHEMA)) != SQLITE_OK) return fail(rc);
    auto prepare = [&](const char* sql, sqlite3_stmt** out) {
      return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
    };
    for (auto [sql, out] : {std::pair{UPSERT_SQL, &statements.upsert}, std::pair{SELECT_SQL, &statements.select},
                            std::pair{EXISTS_SQL, &statements.exists}, std::pair{DELETE_SQL, &statements.remove},
                            std::pair{DELETE_ALL_SQL, &statements.removeAll}}) {
      if ((rc = prepare(sql, out)) == SQLITE_OK) continue;
      // A database whose kv table has other columns is some other program's
      // file; it is set aside like a damaged one rather than written into.
      reason = LastError();
      Close();
      return IsDamage(rc) || (rc & 0xff) == SQLITE_ERROR ? OpenOutcome::NOT_A_STORE : OpenOutcome::FAILED;
    }

    // WAL with synchronous=NORMAL: a commit is an append to the log without
    // an fsync, durable across a process crash; only a power loss can take
    // back the commits since the last sync (Save, or an automatic checkpoint).
    std::string mode;
    if ((rc = RunScalar("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc);
    if (mode != "wal" && file != ":memory:")
      log::Warning("Store: " + file + " cannot use a write-ahead log here; using journal mode " + mode);
    if ((rc = RunScalar("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc);
    path = file == ":memory:" ? std::string() : file;
    return OpenOutcome::OPENED;
  }

  bool Put(std::string_view key, std::string_view value, ValueType type, auto bindValue) {
    if (!db) {
      log::Error("Store: set " + std::string(key.substr(0, 200)) + ": the store is not open");
      return false;
    }
    if (!FitsSqlite(key) || !FitsSqlite(value)) {
      log::Error("Store: set " + std::string(key.substr(0, 200)) + ": key or value too large");
      return false;
    }
    StatementUse use(statements.upsert);
    use.BindKey(key);
    sqlite3_bind_int(use.Get(), 2, static_cast<int>(type));
    bindValue(use.Get());
    return Change(use, "set " + std::string(key));
  }

  // Steps the select for key; true with the statement on its row when the
  // key holds a value of that type.
  bool Find(StatementUse& use, std::string_view key, ValueType type) const {
    if (!db || !FitsSqlite(key)) return false;
    use.BindKey(key);
    int rc = sqlite3_step(use.Get());
    if (rc == SQLITE_ROW) return sqlite3_column_int(use.Get(), 0) == static_cast<int>(type);
    if (rc != SQLITE_DONE) log::Error("Store: get " + std::string(key) + Where() + ": " + LastError());
    return false;
  }

  // Steps a statement that returns no rows; what names it in the log line.
  bool Change(StatementUse& use, const std::string& what) {
    if (sqlite3_step(use.Get()) == SQLITE_DONE) return true;
    log::Error("Store: " + what + Where() + ": " + LastError());
    return false;
  }
};

KeyValueStore::KeyValueStore() : impl_(std::make_unique<Impl>()) {}
KeyValueStore::~KeyValueStore() = default;

bool KeyValueStore::Open(const std::string& path) {
  Impl& s = *impl_;
  s.Close();
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (!folder.empty()) fs::CreateDirectories(folder);

  std::string reason;
  OpenOutcome outcome = s.TryOpen(path, reason);
  if (outcome == OpenOutcome::NOT_A_STORE) {
    MoveAside(path);
    log::Error("Store: " + path + " is not a usable store (" + reason + "); moved it to " + path +
               ".corrupt and started a fresh store");
    outcome = s.TryOpen(path, reason);
  }
  if (outcome == OpenOutcome::OPENED) return true;

  log::Error("Store: cannot open " + path + ": " + reason + "; keeping values in memory for this run");
  std::string memoryReason;
  if (s.TryOpen(":memory:", memoryReason) != OpenOutcome::OPENED)
    log::Error("Store: no in-memory store either: " + memoryReason);
  return false;
}

void KeyValueStore::Close() { impl_->Close(); }

bool KeyValueStore::IsOpen() const { return impl_->db != nullptr; }

const std::string& KeyValueStore::Path() const { return impl_->path; }

bool KeyValueStore::SetInt(std::string_view key, int value) {
  return impl_->Put(key, {}, ValueType::INT, [value](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, value); });
}

bool KeyValueStore::SetFloat(std::string_view key, float value) {
  return impl_->Put(key, {}, ValueType::FLOAT, [value](sqlite3_stmt* s) { sqlite3_bind_double(s, 3, value); });
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
  // A blob keeps the bytes exactly, whatever their encoding.
  return impl_->Put(key, value, ValueType::STRING, [value](sqlite3_stmt* s) {
    sqlite3_bind_blob(s, 3, NonNull(value), static_cast<int>(value.size()), SQLITE_STATIC);
  });
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  StatementUse use(impl_->statements.select);
  if (!impl_->Find(use, key, ValueType::INT)) return defaultValue;
  return sqlite3_column_int(use.Get(), 1);
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
  StatementUse use(impl_->statements.select);
  if (!impl_->Find(use, key, ValueType::FLOAT)) return defaultValue;
  // SQLite keeps a NaN as NULL; it is still the float that was stored.
  if (sqlite3_column_type(use.Get(), 1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(sqlite3_column_double(use.Get(), 1));
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  StatementUse use(impl_->statements.select);
  if (!impl_->Find(use, key, ValueType::STRING)) return std::string(defaultValue);
  const void* bytes = sqlite3_column_blob(use.Get(), 1);
  int size = sqlite3_column_bytes(use.Get(), 1);
  return bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)) : std::string();
}

bool KeyValueStore::HasKey(std::string_view key) const {
  if (!impl_->db || !FitsSqlite(key)) return false;
  StatementUse use(impl_->statements.exists);
  use.BindKey(key);
  int rc = sqlite3_step(use.Get());
  if (rc != SQLITE_ROW && rc != SQLITE_DONE)
    log::Error("Store: has " + std::string(key) + impl_->Where() + ": " + impl_->LastError());
  return rc == SQLITE_ROW;
}

bool KeyValueStore::DeleteKey(std::string_view key) {
  if (!impl_->db) {
    log::Error("Store: delete " + std::string(key) + ": the store is not open");
    return false;
  }
  if (!FitsSqlite(key)) return false;  // never stored, so nothing to delete
  StatementUse use(impl_->statements.remove);
  use.BindKey(key);
  return impl_->Change(use, "delete " + std::string(key)) && sqlite3_changes(impl_->db) > 0;
}

bool KeyValueStore::DeleteAll() {
  if (!impl_->db) {
    log::Error("Store: delete all: the store is not open");
    return false;
  }
  StatementUse use(impl_->statements.removeAll);
  return impl_->Change(use, "delete all");
}

bool KeyValueStore::Save() {
  Impl& s = *impl_;
  if (!s.db) {
    log::Error("Store: save: the store is not open");
    return false;
  }
  // A passive checkpoint never waits for readers; with synchronous=NORMAL it
  // syncs the log before copying it into the file.
  int rc = sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    log::Error("Store: save" + s.Where() + ": " + s.LastError());
    return false;
  }
  return true;
}

}  // namespace platform::kv
