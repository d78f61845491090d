#pragma once
// The social side of the development back-end: test users and their
// friends (from the content's "social" section, read anew per request), and
// what the game makes at run time, kept in memory and, when a store file is
// set, in that file: access tokens, cloud records and messages.
//
//   route                         method  needs                answers
//   social/users                  GET     nothing              {"data": [{"id", "name"}]}: the test users
//   social/login                  POST    nothing              {"accessToken", "userId", "expiresAt", "permissions"}
//   social/picture/<id>.png       GET     nothing              the user's profile picture (PNG)
//   graph/me                      GET     Bearer access token  {"id", "name", "picture": {"data": {"url"}}}
//   graph/me/friends              GET     Bearer access token  {"data": [friends who play, as above]}
//                                         and "user_friends"
//   graph/me/invitable_friends    GET     Bearer access token  {"data": [friends who do not play]}
//   social/apprequests            POST    Bearer access token  {"request", "to": [ids]}
//   player/data/fetch, .../save   POST    Social-Token header  {"data": "<record JSON text>"} / {"message"}
//   player/messages, .../send,    POST    Social-Token header  [messages] / {"message", "messageId"} /
//   .../mark                                                   {"message", "alreadyRead"}
//
// The player routes also need their endpoint entry's back-end token (checked
// by the server before the store sees them). Their access token must belong
// to the user the body speaks for (facebookId, fromFacebookId, or the
// receiver of the marked message): a missing, unknown or expired one gets
// 401, another user's 403. Faults of the social routes sit in
// "social": {"faults": {"<route>": {...}}} ("social/picture" for pictures).
// Threads: every call is safe from any thread.

#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace devserver::detail {

// What the server needs of a request.
struct SocialRequest {
  std::string method;
  std::string route;          // path without the leading "/"
  std::string bearer;         // the token of "Authorization: Bearer ...", "" for none
  std::string socialToken;    // the "Social-Token" header, "" for none
  std::string body;
};

struct SocialAnswer {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  nlohmann::json fault;  // a configured fault to apply, or null
  std::string note;      // said in the request's log line ("another user's token"), never a token
};

class SocialStore {
 public:
  // A file of "" keeps everything in memory only. An existing file is read;
  // one that is not such a store is set aside and the store starts empty.
  explicit SocialStore(std::string storeFile = "");

  // True for the GET and POST routes answered here without an endpoint entry.
  static bool IsSocialRoute(const std::string& method, const std::string& route);
  // True for the player routes, answered here when their endpoint entry says "store": true.
  static bool IsPlayerRoute(const std::string& route);

  // The answer of one social or player route. content is server.json; base
  // the server's address.
  SocialAnswer Handle(const nlohmann::json& content, const SocialRequest& request, const std::string& base);

 private:
  SocialAnswer Social(const nlohmann::json& social, const SocialRequest& request, const std::string& base);
  SocialAnswer Player(const nlohmann::json& social, const SocialRequest& request);
  // The user of a valid token, "" otherwise.
  std::string UserOf(const std::string& token) const;
  bool Granted(const std::string& token, const std::string& permission) const;
  void Load();
  void Save() const;

  std::string storeFile_;
  mutable std::mutex mutex_;
  nlohmann::json tokens_ = nlohmann::json::object();    // token -> {"userId", "expiresAt"}
  nlohmann::json records_ = nlohmann::json::object();   // facebook id -> record text
  nlohmann::json messages_ = nlohmann::json::array();   // in arrival order
  long long nextId_ = 1;
};

}  // namespace devserver::detail
