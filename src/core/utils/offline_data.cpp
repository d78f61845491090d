/*
 * Stands between the game and the default key-value store, filtering empty keys out of reads and
 * writes. Getters answer an empty key with the default before the store is asked, while setters go
 * through Accepts, which logs the refusal. Booleans have no type of their own and share the
 * store's integers.
 */
#include "src/core/utils/offline_data.h"

#include "platform/kv/kv.h"
#include "src/core/utils/logger.h"

namespace {

// True when the key may be stored; logs the refusal otherwise.
bool Accepts(std::string_view key, const char* setter) {
  if (!key.empty()) return true;
  Logger::Error(std::string("PlimsaOfflineData - ") + setter + ": Key can't null", Logger::TAG);
  return false;
}

}  // namespace

bool OfflineData::ContainsKey(std::string_view key) { return platform::kv::Default().HasKey(key); }

void OfflineData::ClearKey(std::string_view key) { platform::kv::Default().DeleteKey(key); }

int OfflineData::GetInt(std::string_view key, int defaultValue) {
  if (key.empty()) return defaultValue;
  return platform::kv::Default().GetInt(key, defaultValue);
}

void OfflineData::SetInt(std::string_view key, int value) {
  if (Accepts(key, "SetInt")) platform::kv::Default().SetInt(key, value);
}

float OfflineData::GetFloat(std::string_view key, float defaultValue) {
  if (key.empty()) return defaultValue;
  return platform::kv::Default().GetFloat(key, defaultValue);
}

void OfflineData::SetFloat(std::string_view key, float value) {
  if (Accepts(key, "SetFloat")) platform::kv::Default().SetFloat(key, value);
}

std::string OfflineData::GetString(std::string_view key, std::string_view defaultValue) {
  // The default is copied into a string of its own, so the result does not depend on the caller's
  // view staying alive.
  if (key.empty()) return std::string(defaultValue);
  return platform::kv::Default().GetString(key, defaultValue);
}

void OfflineData::SetString(std::string_view key, std::string_view value) {
  if (Accepts(key, "SetString")) platform::kv::Default().SetString(key, value);
}

bool OfflineData::GetBool(std::string_view key, bool defaultValue) {
  if (key.empty()) return defaultValue;
  // The default travels as 1 or 0 so that it survives the comparison: a missing key with default
  // true yields 1 and reads true. A stored 2 reads false whatever the default.
  return platform::kv::Default().GetInt(key, defaultValue ? 1 : 0) == 1;
}

void OfflineData::SetBool(std::string_view key, bool value) {
  // Written as a plain int, so GetInt on the same key returns 1 or 0.
  if (Accepts(key, "SetBool")) platform::kv::Default().SetInt(key, value ? 1 : 0);
}
