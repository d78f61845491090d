#pragma once
// An id kept in a small file of the persistent data folder, made on first use.

#include <functional>
#include <string>

namespace platform::sdk::detail {

// The id stored at <persistent data folder>/<relativePath>; when the file is
// missing or does not hold a valid id, a new one from make() is stored (a
// damaged file is logged with logTag) and returned. When it cannot be stored
// the new id still serves this run.
std::string LoadOrMakeId(const std::string& relativePath, const std::function<bool(const std::string&)>& valid,
                         const std::function<std::string()>& make, const char* logTag);

}  // namespace platform::sdk::detail
