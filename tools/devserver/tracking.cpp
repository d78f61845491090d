/*
 * Recognises tracking endpoints by their key prefix and checks the shape of the bodies sent to
 * them. An empty result means the body passes; otherwise the text names the first fault found.
 */
#include "tools/devserver/content.h"

namespace devserver::detail {

using nlohmann::json;

bool IsTrackingEndpoint(const std::string& key) { return key.starts_with("tracking/"); }

std::string TrackingBodyFault(const std::string& key, const json& body) {
  if (!body.is_object()) return "the body is not a JSON object";
  // Every other key is treated as a batch. Revenue may be whole or fractional, but a number
  // written as text is refused.
  if (key == "tracking/impression") {
    if (!body.contains("adUnitId") || !body["adUnitId"].is_string()) return "an impression needs a text adUnitId";
    if (!body.contains("revenue") || !body["revenue"].is_number()) return "an impression needs a number revenue";
    return "";
  }
  if (!body.contains("subMessages") || !body["subMessages"].is_array()) return "a batch needs a subMessages list";
  const json& events = body["subMessages"];
  if (events.empty() || events.size() > MAX_TRACKING_BATCH)
    return "a batch holds 1 to " + std::to_string(MAX_TRACKING_BATCH) + " events, not " + std::to_string(events.size());
  for (const json& event : events)
    if (!event.is_object() || !event.contains("eventName") || !event["eventName"].is_string())
      return "every event of a batch needs a text eventName";
  return "";
}

}  // namespace devserver::detail
