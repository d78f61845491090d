#pragma once
// The push side of the development back-end: a stand-in for the push
// service. A device whose registration ("player/push/registration" answered
// 200) named a token can be sent messages; the game's push stand-in fetches
// them.
//
//   route                  method  body                                  answers
//   devserver/push         POST    {"token": T, "message": {"from",      202 {"message", "waiting"}: queued for T;
//                                  "title", "body"}}                     404 for a token never registered,
//                                                                        400 for a body without a text token
//                                                                        or without a message
//   devserver/push/poll    POST    {"token": T}                          200 [messages queued for T], oldest
//                                                                        first, each handed out once ([] for a
//                                                                        token not registered yet); 400 as above
//
// The message is forwarded as it was given (any JSON): checking it is the
// receiving device's business, as with a real push service. Tokens live in
// memory for the life of the server. Threads: every call is safe from any
// thread.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace devserver::detail {

struct PushAnswer {
  int status = 200;
  std::string body;
  std::string note;  // for the request's log line; "" for none
};

class PushStore {
 public:
  static constexpr const char* REGISTRATION_ROUTE = "player/push/registration";
  static constexpr const char* INJECT_ROUTE = "devserver/push";
  static constexpr const char* POLL_ROUTE = "devserver/push/poll";

  static bool IsPushRoute(const std::string& method, const std::string& route);
  // Keeps the token of a registration body {"token": T, ...}; false when it names none.
  bool Register(const std::string& body);
  PushAnswer Handle(const std::string& route, const std::string& body);

 private:
  std::mutex mutex_;
  // Registered token -> messages waiting for it.
  std::map<std::string, std::vector<nlohmann::json>> queues_;
};

}  // namespace devserver::detail
