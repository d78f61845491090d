/*
 * Reads the content folder from disk and fills in the server's address in its texts. Both loaders
 * go through ReadAll and report failure as false with an error text that names the file. Nothing
 * is cached, so each call sees the folder as it is at that moment.
 */
#include "tools/devserver/content.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace devserver::detail {

namespace {

// Leaves bytes untouched when the file cannot be opened.
bool ReadAll(const std::filesystem::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  bytes = text.str();
  return true;
}

}  // namespace

bool LoadContent(const std::string& dir, nlohmann::json& content, std::string& error) {
  std::filesystem::path path = std::filesystem::path(dir) / "server.json";
  std::string text;
  if (!ReadAll(path, text)) {
    error = "cannot read " + path.string();
    return false;
  }
  // Bad JSON gives a discarded value instead of an exception, and content has been overwritten by
  // then even though the call fails.
  content = nlohmann::json::parse(text, nullptr, false);
  if (content.is_discarded() || !content.is_object()) {
    error = path.string() + " is not a JSON object";
    return false;
  }
  return true;
}

bool ReadContentFile(const std::string& dir, const std::string& name, std::string& bytes, std::string& error) {
  std::filesystem::path relative(name);
  bool climbs = false;
  // Compares whole path components, so "a/../b" is refused while "a..b.png" is accepted.
  for (const auto& part : relative)
    if (part == "..") climbs = true;
  // Has to come before the join below, because joining an absolute path would drop dir altogether.
  if (name.empty() || relative.is_absolute() || climbs) {
    error = "refusing the content file name \"" + name + "\"";
    return false;
  }
  std::filesystem::path path = std::filesystem::path(dir) / relative;
  if (!ReadAll(path, bytes)) {
    error = "cannot read " + path.string();
    return false;
  }
  return true;
}

std::string WithBase(std::string text, const std::string& base) {
  static const std::string MARK = "{base}";
  // The search resumes after the inserted text, so a base that itself contained the mark would not
  // be expanded again and the loop still ends.
  for (std::size_t at = text.find(MARK); at != std::string::npos; at = text.find(MARK, at + base.size()))
    text.replace(at, MARK.size(), base);
  return text;
}

}  // namespace devserver::detail
