/*
 * Keeps a queue of messages per registered token and answers the two push routes from it. A
 * registration creates the queue, an inject request appends to it and a poll empties it. Both
 * Register and Handle parse their input before taking the lock, then hold it for the rest of the
 * call, so a message cannot slip in between a poll's copy and its clear.
 */
#include "tools/devserver/push.h"

namespace devserver::detail {

namespace {

using nlohmann::json;

PushAnswer Refused(int status, const std::string& message) { return {status, json{{"message", message}}.dump(), message}; }

// The token a body names; "" when it is not an object with a non-empty text "token".
std::string TokenOf(const json& body) {
  if (!body.is_object() || !body.contains("token") || !body["token"].is_string()) return "";
  return body["token"].get<std::string>();
}

}  // namespace

bool PushStore::IsPushRoute(const std::string& method, const std::string& route) {
  return method == "POST" && (route == INJECT_ROUTE || route == POLL_ROUTE);
}

bool PushStore::Register(const std::string& body) {
  // With exceptions off, bad JSON parses to a discarded value, which is not an object and so
  // yields no token.
  const std::string token = TokenOf(json::parse(body, nullptr, false));
  if (token.empty()) return false;
  std::lock_guard lock(mutex_);
  // Registering a known token again leaves its waiting messages in place.
  queues_.try_emplace(token);
  return true;
}

PushAnswer PushStore::Handle(const std::string& route, const std::string& text) {
  const json body = json::parse(text, nullptr, false);
  const std::string token = TokenOf(body);
  if (token.empty()) return Refused(400, "the body names no token");
  std::lock_guard lock(mutex_);
  auto queue = queues_.find(token);
  // A device may ask before its registration has arrived: nothing waits for it yet.
  if (queue == queues_.end() && route == POLL_ROUTE) return {200, "[]", ""};
  if (queue == queues_.end()) return Refused(404, "no device registered this token");
  if (route == POLL_ROUTE) {
    json waiting = json::array();
    for (json& message : queue->second) waiting.push_back(std::move(message));
    queue->second.clear();
    return {200, waiting.dump(), waiting.empty() ? "" : std::to_string(waiting.size()) + " message(s) handed out"};
  }
  // A token was found, so body is known to be an object here.
  if (!body.contains("message")) return Refused(400, "the body has no message");
  queue->second.push_back(body["message"]);
  const std::size_t count = queue->second.size();
  return {202, json{{"message", "queued"}, {"waiting", count}}.dump(), "queued"};
}

}  // namespace devserver::detail
