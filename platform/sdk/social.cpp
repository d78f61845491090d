/*
 * Answers login, graph reads, friend requests and app events through one HTTP back-end. Start
 * queues a request and Poll later runs its callback, so nothing completes unless Poll keeps being
 * called; with no back-end set, the callback runs at once instead. Login and friend requests are
 * chains: a list is fetched, a dialog picks from it, and a second request posts the choice. The
 * access token lives in the key-value store, while all other state sits in one object behind
 * State(). App events go both to memory and to a log file of one JSON object per line.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <list>

#include <nlohmann/json.hpp>

#include "platform/fs/fs.h"
#include "platform/http/http.h"
#include "platform/kv/kv.h"
#include "platform/log/log.h"
#include "platform/sdk/sdk.h"

namespace platform::sdk {

namespace {

using nlohmann::json;

constexpr int REQUEST_TIMEOUT_SECONDS = 10;
constexpr const char* TOKEN_KEY = "Social.AccessToken";
constexpr const char* USER_KEY = "Social.UserId";
constexpr const char* EXPIRES_KEY = "Social.ExpiresAt";
constexpr const char* PERMISSIONS_KEY = "Social.Permissions";

// A request in flight with its callback. The unique_ptr keeps the Request at a fixed address while
// the entry itself is moved out of the list.
struct Pending {
  std::unique_ptr<http::Request> request;
  std::function<void(SocialGraphResult)> done;
};

struct SocialState {
  std::string server;
  std::shared_ptr<SocialDialogs> dialogs;
  std::function<std::int64_t()> clock;
  bool initialized = false;
  int activations = 0;
  std::vector<SocialAppEvent> events;
  // A list, because Poll holds an iterator into it while callbacks append new requests; appending
  // to a list leaves iterators valid.
  std::list<Pending> pending;
  // Set at the first failed append, so that an unwritable log gives one error for the run and not
  // one for each event.
  bool writeFailureLogged = false;
};

SocialState& State() {
  static SocialState state;
  return state;
}

void AppendToLog(const json& entry) {
  std::string path = Social::EventLogPath();
  fs::CreateDirectories(std::filesystem::path(path).parent_path().string());
  std::ofstream out(path, std::ios::app | std::ios::binary);
  // The indent of -1 keeps the object on one line, and the replace handler puts U+FFFD in place of
  // invalid UTF-8 where dump would otherwise throw.
  out << entry.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
  // Flushed before the test below, as a failed write may only show in the stream state once the
  // buffer is emptied.
  out.flush();
  if (!out && !State().writeFailureLogged) {
    State().writeFailureLogged = true;
    log::Error("Social: cannot append to " + path + "; app events of this run are not kept");
  }
}

// Braces and spaces of Graph field lists are not allowed in a URL as they are.
std::string EscapeForUrl(std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  // Read as unsigned so that bytes from 0x80 up meet the upper bound and both hex digits index
  // within 0 to 15. '{' is 0x7B and becomes "%7B"; '%' itself passes unchanged, so text that is
  // already escaped is not escaped twice.
  for (unsigned char c : text) {
    if (c == '{' || c == '}' || c == ' ' || c == '"' || c == '|' || c < 0x21 || c >= 0x7f) {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Starts one request to the back-end; done runs from Poll.
void Start(std::string method, std::string route, std::optional<std::string> body, bool withToken,
           std::function<void(SocialGraphResult)> done) {
  SocialState& state = State();
  if (state.server.empty()) {
    log::Error("Social: " + route + ": no social back-end is set");
    // Here the callback runs before Start returns, so callers must be ready for an answer during
    // their own call.
    if (done) done({false, "", "no social back-end"});
    return;
  }
  // The server ends in '/' (see SetServer), so routes are given without a leading one.
  auto request = std::make_unique<http::Request>(std::move(method), state.server + EscapeForUrl(route));
  request->SetTimeoutSeconds(REQUEST_TIMEOUT_SECONDS);
  if (withToken) {
    std::optional<SocialAccessToken> token = Social::CurrentAccessToken();
    // Without a stored token the request still goes out, just without this header.
    if (token) request->SetHeader("Authorization", "Bearer " + token->token);
  }
  if (body) {
    request->SetHeader("Content-Type", "application/json");
    request->SetBody(std::move(*body));
  }
  request->Send();
  state.pending.push_back({std::move(request), std::move(done)});
}

// Turns a finished request into a result. Only code 200 is a success, so even a 204 is reported as
// a failure, with a warning in the log.
SocialGraphResult Outcome(const http::Request& request) {
  // The server prefix is cut off for the log. The min keeps substr from throwing when the server
  // was changed to a longer address while the request was under way.
  std::string route = request.Url().substr(std::min(request.Url().size(), State().server.size()));
  // "graph/me?fields=id" is logged as "graph/me"; without a '?' find gives npos and the whole
  // route stays.
  route = route.substr(0, route.find('?'));
  if (request.GetResult() == http::Result::Success && request.ResponseCode() == 200) return {true, request.Text(), ""};
  std::string error;
  if (request.ResponseCode() != 0) {
    // The false makes parse return a discarded value instead of throwing, so an error page that is
    // not JSON ends as "no message".
    json body = json::parse(request.Text(), nullptr, false);
    std::string message = body.is_object() && body.contains("message") && body["message"].is_string()
                              ? body["message"].get<std::string>()
                              : std::string("no message");
    error = "HTTP " + std::to_string(request.ResponseCode()) + ": " + message;
  } else {
    error = request.Error().empty() ? std::string("no answer") : request.Error();
  }
  log::Warning("Social: " + route + " failed: " + error);
  return {false, "", error};
}

// Reads {"data": [{"id": "7", "name": "Ann"}]} into one user. Entries without a text id are
// skipped, a missing name reads as empty, and a body of another shape gives an empty list, just
// like a list with no users.
std::vector<SocialUser> ReadUsers(const std::string& text) {
  std::vector<SocialUser> users;
  json body = json::parse(text, nullptr, false);
  if (!body.is_object() || !body.contains("data") || !body["data"].is_array()) return users;
  for (const json& u : body["data"])
    if (u.is_object() && u.contains("id") && u["id"].is_string())
      users.push_back({u["id"].get<std::string>(), u.value("name", std::string())});
  return users;
}

// Writes the expiry as decimal text and the permissions as a JSON array, the forms
// CurrentAccessToken reads back; change both together.
void StoreToken(const SocialAccessToken& token) {
  kv::KeyValueStore& store = kv::Default();
  store.SetString(TOKEN_KEY, token.token);
  store.SetString(USER_KEY, token.userId);
  store.SetString(EXPIRES_KEY, std::to_string(token.expiresAt));
  store.SetString(PERMISSIONS_KEY, json(token.permissions).dump());
}

}  // namespace

void Social::SetServer(std::string baseUrl) {
  if (!baseUrl.empty() && !baseUrl.ends_with('/')) baseUrl += '/';
  State().server = std::move(baseUrl);
}
const std::string& Social::Server() { return State().server; }
void Social::SetDialogs(std::shared_ptr<SocialDialogs> dialogs) { State().dialogs = std::move(dialogs); }
void Social::SetClock(std::function<std::int64_t()> clock) { State().clock = std::move(clock); }

// Seconds since the Unix epoch, from the injected clock when one is set.
std::int64_t Social::NowSeconds() {
  if (State().clock) return State().clock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool Social::IsInitialized() { return State().initialized; }

void Social::Init(std::function<void()> onInitComplete) {
  if (!State().initialized) {
    State().initialized = true;
    log::Info("Social: initialised (local stand-in answered by the development back-end)");
  }
  // Runs on repeated calls too, before Init returns; only the log line is limited to the first
  // call.
  if (onInitComplete) onInitComplete();
}

void Social::ActivateApp() {
  ++State().activations;
  AppendToLog({{"kind", "activate_app"}, {"time", NowSeconds()}});
}

int Social::Activations() { return State().activations; }

void Social::LogAppEvent(const std::string& eventName, std::optional<double> valueToSum) {
  State().events.push_back({eventName, valueToSum});
  json entry = {{"kind", "app_event"}, {"name", eventName}, {"time", NowSeconds()}};
  // The key is left out when there is no value, so a reader of the log can tell "none" from 0.
  if (valueToSum) entry["valueToSum"] = *valueToSum;
  AppendToLog(entry);
}

const std::vector<SocialAppEvent>& Social::AppEvents() { return State().events; }

std::string Social::EventLogPath() {
  return (std::filesystem::path(fs::PersistentDataPath()) / "Social" / "events.jsonl").string();
}

// Three steps, each started from the callback of the one before: fetch the users, let the dialog
// pick one, post the choice. The lambdas copy permissions and finish because they run after LogIn
// has returned, and each path through them ends in finish.
void Social::LogIn(std::vector<std::string> permissions, std::function<void(SocialLoginResult)> done) {
  auto finish = [done](SocialLoginResult result) {
    if (done) done(std::move(result));
  };
  Start("GET", "social/users", std::nullopt, false, [permissions, finish](SocialGraphResult users) {
    if (!users.ok) return finish({SocialLoginStatus::Failed, "test users: " + users.error, {}});
    // Looked up when the answer arrives, so dialogs installed after LogIn was called still count.
    // The local copy keeps the object alive during PickUser even if SetDialogs replaces it.
    std::shared_ptr<SocialDialogs> dialogs = State().dialogs;
    if (!dialogs) {
      log::Error("Social: login: no login dialog is installed");
      return finish({SocialLoginStatus::Failed, "no login dialog", {}});
    }
    dialogs->PickUser(ReadUsers(users.text), permissions, [permissions, finish](SocialLoginChoice choice) {
      if (choice.userId.empty()) {
        log::Info("Social: login cancelled in the dialog");
        return finish({SocialLoginStatus::Cancelled, "", {}});
      }
      // Requested permissions minus the declined ones: asked for "email" and "friends" with
      // "friends" declined, this posts ["email"]. Starting from an array makes a fully declined
      // list go out as [] and not as null.
      json granted = json::array();
      for (const std::string& p : permissions)
        if (std::find(choice.declined.begin(), choice.declined.end(), p) == choice.declined.end()) granted.push_back(p);
      json body = {{"userId", choice.userId}, {"permissions", granted}};
      Start("POST", "social/login", body.dump(), false, [choice, finish](SocialGraphResult answer) {
        if (!answer.ok) return finish({SocialLoginStatus::Failed, "login: " + answer.error, {}});
        std::optional<SocialAccessToken> stored = ReadLoginAnswer(answer.text, choice.userId);
        if (!stored) {
          log::Error("Social: social/login answered without a token and an expiry time");
          return finish({SocialLoginStatus::Failed, "login: the answer holds no token", {}});
        }
        // Stored before finish runs, so the caller's callback can already use CurrentAccessToken.
        StoreToken(*stored);
        log::Info("Social: logged in as test user " + stored->userId);
        finish({SocialLoginStatus::LoggedIn, "", choice.declined});
      });
    });
  });
}

// Needs a text token and an integer expiry; "expiresAt": "900" is refused because it is text. The
// user id falls back to the picked one, and permissions that are not text are dropped.
std::optional<SocialAccessToken> Social::ReadLoginAnswer(const std::string& text, const std::string& pickedUserId) {
  json token = json::parse(text, nullptr, false);
  if (!token.is_object() || !token.contains("accessToken") || !token["accessToken"].is_string() ||
      !token.contains("expiresAt") || !token["expiresAt"].is_number_integer())
    return std::nullopt;
  SocialAccessToken stored;
  stored.token = token["accessToken"].get<std::string>();
  // A user id that is not text reads as none, as value() would throw on it.
  stored.userId = token.contains("userId") && token["userId"].is_string() ? token["userId"].get<std::string>() : pickedUserId;
  stored.expiresAt = token["expiresAt"].get<std::int64_t>();
  if (token.contains("permissions") && token["permissions"].is_array())
    for (const json& p : token["permissions"])
      if (p.is_string()) stored.permissions.push_back(p.get<std::string>());
  return stored;
}

void Social::LogOut() {
  kv::KeyValueStore& store = kv::Default();
  // Only the local copy is removed; the back-end is not told.
  for (const char* key : {TOKEN_KEY, USER_KEY, EXPIRES_KEY, PERMISSIONS_KEY}) store.DeleteKey(key);
}

// Looks only at whether a token is stored; its expiry plays no part.
bool Social::IsLoggedIn() { return !kv::Default().GetString(TOKEN_KEY).empty(); }

std::optional<SocialAccessToken> Social::CurrentAccessToken() {
  const kv::KeyValueStore& store = kv::Default();
  SocialAccessToken token;
  token.token = store.GetString(TOKEN_KEY);
  if (token.token.empty()) return std::nullopt;
  token.userId = store.GetString(USER_KEY);
  try {
    // A missing key reads as "0"; stoll throws on text that is no number or does not fit.
    token.expiresAt = std::stoll(store.GetString(EXPIRES_KEY, "0"));
  } catch (const std::exception&) {
    token.expiresAt = 0;  // a damaged expiry counts as expired
  }
  // A missing key reads as an empty array and damaged text as a discarded value, so both give no
  // permissions while the token stays usable.
  json permissions = json::parse(store.GetString(PERMISSIONS_KEY, "[]"), nullptr, false);
  if (permissions.is_array())
    for (const json& p : permissions)
      if (p.is_string()) token.permissions.push_back(p.get<std::string>());
  return token;
}

void Social::GraphGet(std::string path, std::function<void(SocialGraphResult)> done) {
  // "/me" and "me" both become "graph/me".
  if (path.starts_with('/')) path.erase(0, 1);
  Start("GET", "graph/" + path, std::nullopt, true, std::move(done));
}

// Fetches candidates, lets the dialog pick among them, then posts the request. done receives JSON
// text in each case: the back-end's answer as it came, {"error": ...} on failure, or an error_code
// object on cancelling.
void Social::AppRequest(std::string message, std::vector<std::string> filters, std::function<void(std::string)> done) {
  bool nonUsers = std::find(filters.begin(), filters.end(), "app_non_users") != filters.end();
  auto fail = [done](const std::string& error) {
    if (done) done(json{{"error", error}}.dump());
  };
  GraphGet(nonUsers ? "me/invitable_friends" : "me/friends", [message, done, fail](SocialGraphResult candidates) {
    if (!candidates.ok) return fail(candidates.error);
    std::shared_ptr<SocialDialogs> dialogs = State().dialogs;
    if (!dialogs) return fail("no friend picker");
    dialogs->PickFriends(message, ReadUsers(candidates.text),
                         [message, done, fail](std::optional<std::vector<std::string>> picked) {
                           // No value means the dialog was cancelled; an empty list is a choice
                           // and is still posted.
                           if (!picked) {
                             if (done)
                               done(json{{"error_code", 4201}, {"error_message", "User canceled the Dialog flow"}}.dump());
                             return;
                           }
                           json body = {{"message", message}, {"to", *picked}};
                           Start("POST", "social/apprequests", body.dump(), true, [done, fail](SocialGraphResult sent) {
                             if (!sent.ok) return fail(sent.error);
                             if (done) done(sent.text);
                           });
                         });
  });
}

void Social::Poll() {
  SocialState& state = State();
  if (state.pending.empty()) return;
  // An extra poll in a frame only moves transfers further; it never waits.
  http::Client::Default().Poll();
  for (auto it = state.pending.begin(); it != state.pending.end();) {
    if (!it->request->IsDone()) {
      ++it;
      continue;
    }
    // Taken out first: the callback may start new requests.
    Pending finished = std::move(*it);
    // erase gives the next entry. Requests started by the callback land at the end of the list, so
    // this same loop reaches them as well.
    it = state.pending.erase(it);
    SocialGraphResult result = Outcome(*finished.request);
    if (finished.done) finished.done(std::move(result));
  }
}

int Social::PendingRequests() { return static_cast<int>(State().pending.size()); }

// Keeps only the server address. Pending requests are dropped without their callbacks running,
// while the stored token survives, as it lives in the key-value store.
void Social::ResetForNewLaunch() {
  SocialState& state = State();
  std::string server = state.server;
  state = SocialState{};
  state.server = std::move(server);
}

}  // namespace platform::sdk
