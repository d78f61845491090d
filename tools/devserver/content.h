#pragma once
// Reading the content folder of the development back-end (server.json).

#include <string>

#include <nlohmann/json.hpp>

namespace devserver::detail {

// server.json of dir as JSON; false with error set when it is missing, not
// JSON or not an object.
bool LoadContent(const std::string& dir, nlohmann::json& content, std::string& error);

// The bytes of a file named by the content, relative to dir. A name that is
// absolute or climbs out with ".." is refused like a missing file.
bool ReadContentFile(const std::string& dir, const std::string& name, std::string& bytes, std::string& error);

// text with every "{base}" replaced by base.
std::string WithBase(std::string text, const std::string& base);

}  // namespace devserver::detail
