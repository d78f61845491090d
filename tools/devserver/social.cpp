/*
 * Answers the development server's social and player requests from two sources: the content JSON
 * handed in with each call, which is only read, and the tokens, records and messages this store
 * keeps itself. Handle splits the work: player routes go to Player, the rest to Social, whose
 * answer may also carry a configured fault. A login must come first, because it creates the token
 * that UserOf later turns back into a user id. Tokens, records, messages and the id counter share
 * mutex_, and each change is written out by Save before its answer is returned.
 */
#include "tools/devserver/social.h"

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/devserver/devserver.h"

namespace devserver::detail {

using nlohmann::json;

namespace {

constexpr long long DEFAULT_TOKEN_SECONDS = 3600;
// Seven days in milliseconds, 604,800,000. The LL makes the whole product 64-bit, so longer
// lifetimes would not overflow an int.
constexpr long long MESSAGE_LIFETIME_MS = 7LL * 24 * 3600 * 1000;
constexpr const char* PICTURE_PREFIX = "social/picture/";
const char* const PALETTE[] = {"#e76f51", "#2a9d8f", "#e9c46a", "#264653", "#f4a261", "#8ab17d"};

long long NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The message goes to the client in the body; the note travels beside it and is not part of the
// JSON.
SocialAnswer Fail(int status, const std::string& message, std::string note = "") {
  return {status, json{{"message", message}}.dump(), "application/json", nullptr, std::move(note)};
}

SocialAnswer Ok(const json& body) { return {200, body.dump(), "application/json", nullptr, ""}; }

// 32 random hexadecimal digits from the system's random source.
std::string NewToken() {
  unsigned char bytes[16];
  // A failure gives "" instead of a predictable token; the login turns that into a 500 and stores
  // nothing.
  if (RAND_bytes(bytes, sizeof bytes) != 1) return "";
  std::string text;
  char hex[3];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    text += hex;
  }
  return "dev-" + text;
}

// The "users" list of the social section; an empty list when there is none.
const json& Users(const json& social) {
  // Static, so the returned reference stays valid when the section has no usable list.
  static const json NONE = json::array();
  auto found = social.find("users");
  return found != social.end() && found->is_array() ? *found : NONE;
}

// The pointer leads into social itself, so it holds only as long as the caller's section lives
// unchanged. Entries that are not objects are skipped, and null means no such user.
const json* FindUser(const json& social, const std::string& id) {
  for (const json& user : Users(social))
    if (user.is_object() && user.value("id", "") == id) return &user;
  return nullptr;
}

json Profile(const json& user, const std::string& base) {
  std::string id = user.value("id", "");
  return {{"id", id},
          {"name", user.value("name", "")},
          {"picture", {{"data", {{"url", base + PICTURE_PREFIX + id + ".png"}}}}}};
}

// The friends of user (both directions count) that do or do not play.
json Friends(const json& social, const json& user, bool playing, const std::string& base) {
  json list = json::array();
  const std::string id = user.value("id", "");
  // True when u's own list holds other. Friends asks it in both directions, so if u1 lists u2 but
  // u2 lists nobody, each still appears among the other's friends.
  auto names = [](const json& u, const std::string& other) {
    if (!u.contains("friends") || !u["friends"].is_array()) return false;
    for (const json& f : u["friends"])
      if (f.is_string() && f.get<std::string>() == other) return true;
    return false;
  };
  for (const json& other : Users(social)) {
    if (!other.is_object()) continue;
    std::string otherId = other.value("id", "");
    // Users without an id cannot be addressed, and nobody is their own friend, even if their list
    // says so.
    if (otherId.empty() || otherId == id) continue;
    if (!names(user, otherId) && !names(other, id)) continue;
    // A user without "playsGame" counts as playing. Each friend therefore lands in exactly one of
    // the two lists, and joining both gives all friends.
    if (other.value("playsGame", true) != playing) continue;
    list.push_back(Profile(other, base));
  }
  return list;
}

json ParseBody(const std::string& body) {
  // With exceptions off, broken text yields a discarded value, which is not an object. Broken text
  // and valid JSON of another kind thus both come back as null, the one case callers have to test.
  json parsed = json::parse(body, nullptr, false);
  return parsed.is_object() ? parsed : json();
}

}  // namespace

// Load takes no lock, since no other thread can hold the store while it is being constructed.
SocialStore::SocialStore(std::string storeFile) : storeFile_(std::move(storeFile)) { Load(); }

bool SocialStore::IsSocialRoute(const std::string& method, const std::string& route) {
  if (method == "GET")
    return route == "social/users" || route == "graph/me" || route == "graph/me/friends" ||
           route == "graph/me/invitable_friends" || route.starts_with(PICTURE_PREFIX);
  return route == "social/login" || route == "social/apprequests";
}

bool SocialStore::IsPlayerRoute(const std::string& route) {
  return route == "player/data/fetch" || route == "player/data/save" || route == "player/messages" ||
         route == "player/messages/send" || route == "player/messages/mark";
}

SocialAnswer SocialStore::Handle(const json& content, const SocialRequest& request, const std::string& base) {
  // This copy lives until Handle returns, which keeps the user pointers found in it valid
  // throughout Social and Player.
  json social = content.value("social", json::object());
  if (!social.is_object()) social = json::object();
  if (IsPlayerRoute(request.route)) return Player(social, request);
  SocialAnswer answer = Social(social, request, base);
  // All pictures share one fault entry: "social/picture/u1.png" is looked up as "social/picture".
  // Other routes use their full name.
  std::string faultKey = request.route.starts_with(PICTURE_PREFIX) ? "social/picture" : request.route;
  json faults = social.value("faults", json::object());
  // The fault is attached after the route has run, so a login with a configured fault has still
  // stored its token.
  if (faults.is_object() && faults.contains(faultKey)) answer.fault = faults[faultKey];
  return answer;
}

// Takes no lock itself: the caller must hold mutex_. Unknown and expired tokens both give "", so
// callers cannot tell them apart.
std::string SocialStore::UserOf(const std::string& token) const {
  if (token.empty() || !tokens_.contains(token)) return "";
  const json& entry = tokens_[token];
  // A token still counts in the very second it expires: with expiresAt 1000 it works at 1000 and
  // is refused at 1001.
  if (entry.value("expiresAt", 0LL) < NowSeconds()) return "";
  return entry.value("userId", "");
}

SocialAnswer SocialStore::Social(const json& social, const SocialRequest& request, const std::string& base) {
  const std::string& route = request.route;
  if (route == "social/users") {
    json list = json::array();
    for (const json& user : Users(social))
      if (user.is_object()) list.push_back({{"id", user.value("id", "")}, {"name", user.value("name", "")}});
    return Ok({{"data", list}});
  }
  if (route.starts_with(PICTURE_PREFIX)) {
    std::string id = route.substr(std::string(PICTURE_PREFIX).size());
    if (!id.ends_with(".png")) return Fail(404, "no such picture");
    // Cuts the four characters of ".png", which the check above has proved to be there.
    id.resize(id.size() - 4);
    const json* user = FindUser(social, id);
    if (!user) return Fail(404, "no such user");
    std::size_t hash = std::hash<std::string>{}(id);
    // A "color" in the content wins. Otherwise the id's hash picks a palette entry, so a user
    // keeps the same colour for the whole run.
    std::string colour = user->value("color", std::string(PALETTE[hash % std::size(PALETTE)]));
    std::string png = MakePicture(64, 64, 32, {colour, "#fdf6ec"});
    return {200, png, "image/png", nullptr, ""};
  }
  if (route == "social/login") {
    json body = ParseBody(request.body);
    if (body.is_null()) return Fail(400, "the body is not a JSON object");
    std::string userId = body.value("userId", "");
    if (!FindUser(social, userId)) return Fail(404, "no such test user");
    long long seconds = social.value("tokenSeconds", DEFAULT_TOKEN_SECONDS);
    // Without a permissions list nothing is granted, and the token then gets 403 on the two
    // friends routes.
    json granted = body.contains("permissions") && body["permissions"].is_array() ? body["permissions"] : json::array();
    std::string token = NewToken();
    if (token.empty()) return Fail(500, "no random source");
    long long expiresAt = NowSeconds() + seconds;
    {
      // The token is built before locking; the lock covers only the change and its Save, so no
      // other request can alter the store while it is written.
      std::lock_guard lock(mutex_);
      tokens_[token] = {{"userId", userId}, {"expiresAt", expiresAt}, {"permissions", granted}};
      Save();
    }
    return Ok({{"accessToken", token}, {"userId", userId}, {"expiresAt", expiresAt}, {"permissions", granted}});
  }

  // The Graph and the app requests speak for the token's user.
  std::string userId;
  {
    // The lock ends with this block because Granted, called further down, locks the same
    // non-recursive mutex; holding it until then would deadlock.
    std::lock_guard lock(mutex_);
    userId = UserOf(request.bearer);
  }
  if (userId.empty())
    return Fail(401, "missing, unknown or expired access token", request.bearer.empty() ? "no access token" : "bad access token");
  const json* user = FindUser(social, userId);
  // Tokens outlive content edits, so a user removed from the content may still hold one that has
  // not expired.
  if (!user) return Fail(401, "the token's user is no longer a test user");
  if (route == "graph/me") return Ok(Profile(*user, base));
  // The trailing slash leaves "graph/me" itself out: the own profile needs only a valid token.
  if (route.starts_with("graph/me/") && !Granted(request.bearer, "user_friends"))
    return Fail(403, "the permission user_friends was not granted");
  if (route == "graph/me/friends") return Ok({{"data", Friends(social, *user, true, base)}});
  if (route == "graph/me/invitable_friends") return Ok({{"data", Friends(social, *user, false, base)}});
  // social/apprequests: every recipient must be a friend.
  json body = ParseBody(request.body);
  if (body.is_null() || !body.contains("to") || !body["to"].is_array()) return Fail(400, "the body needs a list \"to\"");
  // Recipients may be friends who play or who do not, so both lists are joined.
  json friends = Friends(social, *user, true, base);
  for (const json& f : Friends(social, *user, false, base)) friends.push_back(f);
  for (const json& to : body["to"]) {
    bool known = false;
    // A recipient that is not a string never matches, so it is refused like a stranger. One bad
    // recipient refuses the whole request before an id is used up.
    for (const json& f : friends) known = known || (to.is_string() && f["id"] == to);
    if (!known) return Fail(400, "a recipient is not a friend");
  }
  std::lock_guard lock(mutex_);
  // Requests and messages draw on one counter, so "req-1" may be followed by "msg-2". Saving it
  // keeps a restart from handing out the same number again.
  std::string id = "req-" + std::to_string(nextId_++);
  Save();
  return Ok({{"request", id}, {"to", body["to"]}});
}

SocialAnswer SocialStore::Player(const json& social, const SocialRequest& request) {
  json body = ParseBody(request.body);
  if (body.is_null()) return Fail(400, "the body is not a JSON object");
  // Held to the end of the function: UserOf needs it, and marked points into messages_, which must
  // not change meanwhile.
  std::lock_guard lock(mutex_);
  std::string tokenUser = UserOf(request.socialToken);
  if (tokenUser.empty())
    return Fail(401, "missing, unknown or expired access token",
                request.socialToken.empty() ? "no access token" : "bad access token");
  const std::string& route = request.route;

  // Whose request it is.
  std::string speaksFor;
  json* marked = nullptr;
  if (route == "player/messages/send") {
    speaksFor = body.value("fromFacebookId", "");
  } else if (route == "player/messages/mark") {
    std::string id = body.value("messageId", "");
    for (json& m : messages_)
      if (m.value("messageId", "") == id) marked = &m;
    // The receiver is known only from the message, so an unknown id gets 404 before ownership can
    // be compared.
    if (!marked) return Fail(404, "no such message");
    speaksFor = marked->value("toFacebookId", "");
  } else {
    speaksFor = body.value("facebookId", "");
  }
  // tokenUser is not empty here, so a body that leaves out its user id fails this comparison too.
  if (speaksFor != tokenUser) return Fail(403, "the access token belongs to another user", "another user's token");

  // A user who has never saved gets "" as data, not an error.
  if (route == "player/data/fetch") return Ok({{"data", records_.value(tokenUser, "")}});
  if (route == "player/data/save") {
    // The text is parsed only to check that it holds an object. The original string is what gets
    // stored, so a fetch returns it with its spacing and key order unchanged.
    json data = body.contains("data") && body["data"].is_string() ? json::parse(body["data"].get<std::string>(), nullptr, false)
                                                                  : json();
    if (!data.is_object()) return Fail(400, "data must be the JSON text of an object");
    records_[tokenUser] = body["data"];
    Save();
    return Ok({{"message", "ok"}});
  }
  if (route == "player/messages") {
    json list = json::array();
    std::string type = body.value("messageType", "");
    for (const json& m : messages_) {
      // Read messages stay in the store but are no longer listed. An empty messageType in the body
      // asks for all types.
      if (m.value("toFacebookId", "") != tokenUser || m.value("messageState", "") != "unread") continue;
      if (!type.empty() && m.value("messageType", "") != type) continue;
      list.push_back({{"messageId", m["messageId"]},
                      {"fromFacebookId", m["fromFacebookId"]},
                      {"message", m["message"]},
                      {"messageType", m["messageType"]},
                      {"expiredAt", m["expiredAt"]},
                      {"messageState", m["messageState"]}});
    }
    return Ok(list);
  }
  if (route == "player/messages/send") {
    std::string to = body.value("toFacebookId", "");
    if (!FindUser(social, to)) return Fail(404, "no such receiver");
    std::string id = "msg-" + std::to_string(nextId_++);
    // Made from whole seconds: at second 1,000 this is 1,000,000, and expiredAt becomes
    // 605,800,000.
    long long nowMs = NowSeconds() * 1000;
    messages_.push_back({{"messageId", id},
                         {"fromFacebookId", tokenUser},
                         {"toFacebookId", to},
                         {"message", body.value("message", "")},
                         {"messageType", body.value("messageType", "")},
                         {"text", body.value("text", "")},
                         {"expiredAt", nowMs + MESSAGE_LIFETIME_MS},
                         {"messageState", "unread"}});
    Save();
    return Ok({{"message", "ok"}, {"messageId", id}});
  }
  // player/messages/mark: marking again answers the same, so a claim whose
  // answer was lost can be repeated safely.
  bool already = marked->value("messageState", "") == "read";
  (*marked)["messageState"] = "read";
  Save();
  return Ok({{"message", "ok"}, {"alreadyRead", already}});
}

// Locks mutex_ itself, so it must not be called with the lock held. It does not look at expiry:
// Social has already put the token through UserOf.
bool SocialStore::Granted(const std::string& token, const std::string& permission) const {
  std::lock_guard lock(mutex_);
  if (!tokens_.contains(token)) return false;
  json granted = tokens_[token].value("permissions", json::array());
  return granted.is_array() && std::find(granted.begin(), granted.end(), json(permission)) != granted.end();
}

void SocialStore::Load() {
  if (storeFile_.empty()) return;
  std::ifstream in(storeFile_, std::ios::binary);
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  json stored = json::parse(text.str(), nullptr, false);
  // A missing key falls back to null, which fails the type test, so a file lacking one of the
  // three parts is set aside as a whole and nothing is half loaded.
  if (!stored.is_object() || !stored.value("tokens", json()).is_object() || !stored.value("records", json()).is_object() ||
      !stored.value("messages", json()).is_array()) {
    std::error_code ec;
    std::filesystem::rename(storeFile_, storeFile_ + ".damaged", ec);
    std::fprintf(stderr, "devserver: store: %s is not a store; set aside, starting empty\n", storeFile_.c_str());
    return;
  }
  tokens_ = stored["tokens"];
  records_ = stored["records"];
  messages_ = stored["messages"];
  nextId_ = stored.value("nextId", 1LL);
}

// Reads all shared state without locking, so callers must hold mutex_. Failures are only printed:
// the request still succeeds and memory stays ahead of the file.
void SocialStore::Save() const {
  if (storeFile_.empty()) return;
  json stored = {{"tokens", tokens_}, {"records", records_}, {"messages", messages_}, {"nextId", nextId_}};
  // The new text goes to a neighbouring file that then replaces the store by a rename, so a failed
  // write leaves the previous store in place.
  std::string temp = storeFile_ + ".tmp";
  {
    // The block closes the stream before the rename below moves the file.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << stored.dump(1);
    if (!out) {
      std::fprintf(stderr, "devserver: store: cannot write %s\n", temp.c_str());
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, storeFile_, ec);
  if (ec) std::fprintf(stderr, "devserver: store: cannot replace %s: %s\n", storeFile_.c_str(), ec.message().c_str());
}

}  // namespace devserver::detail
