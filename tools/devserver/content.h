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

// The most events the game puts in one tracking batch.
inline constexpr std::size_t MAX_TRACKING_BATCH = 5;

// Whether an endpoint key is one of the tracking endpoints ("tracking/...").
bool IsTrackingEndpoint(const std::string& key);
// What is wrong with the parsed body of a tracking request ("" when
// nothing): an impression report needs a text adUnitId and a number
// revenue; any other tracking endpoint takes a batch, an object whose
// subMessages list holds 1 to MAX_TRACKING_BATCH events with a text eventName.
std::string TrackingBodyFault(const std::string& key, const nlohmann::json& body);

}  // namespace devserver::detail
