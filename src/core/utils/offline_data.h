#pragma once
// OfflineData: the game's guarded front of the local key-value store
// (platform::kv::Default(), kept across launches and crashes).
//
// Setters refuse an empty key with an error line "[Plimsa]PlimsaOfflineData -
// Set...: Key can't null" and store nothing; getters return their default for
// an empty key, a missing key or a key holding another type. Booleans are
// stored as the int 1 (true) or 0 (false); GetBool is true only for a stored 1.
// Every call is one indexed SQLite read or one committed write (tens of
// microseconds); OfflineData never forces the store's explicit sync.

#include <string>
#include <string_view>

class OfflineData {
 public:
  static bool ContainsKey(std::string_view key);
  static void ClearKey(std::string_view key);

  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetFloat(std::string_view key, float value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetString(std::string_view key, std::string_view value);
  static bool GetBool(std::string_view key, bool defaultValue = false);
  static void SetBool(std::string_view key, bool value);
};
