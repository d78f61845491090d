/*
 * Feeds push messages from three sources (injected ones, JSON files in an inbox folder, an HTTP
 * service) into one queue and hands them to subscribed handlers. The public calls mostly just
 * change one shared state object; the work happens in Poll, which answers dependency checks first,
 * then gives out the token, then gathers and delivers messages. That order matters because the
 * service is asked only once a token was handed out, so without a token handler no service request
 * is ever sent.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/fs/fs.h"
#include "platform/http/http.h"
#include "platform/log/log.h"
#include "platform/sdk/sdk.h"

namespace platform::sdk {

namespace {

struct PushState {
  PushMessaging::Script script;
  std::vector<std::function<void(PushDependencyStatus)>> pendingAnswers;
  std::map<int, std::function<void(const std::string&)>> tokenHandlers;
  std::map<int, std::function<void(const PushMessage&)>> messageHandlers;
  std::vector<int> tokenDue;  // handlers that still wait for the token
  std::vector<PushMessage> messages;
  int nextId = 1;
  // The default is the clock's epoch, so the first look is due at once.
  std::chrono::steady_clock::time_point nextInboxLook{};
  // The push service: where it is, the token handed out, the poll under way.
  std::string serviceUrl;
  std::string token;
  std::unique_ptr<platform::http::Request> servicePoll;
  std::chrono::steady_clock::time_point nextServiceLook{};
  bool serviceFailing = false;  // a failure was logged; quiet until a poll succeeds
};

PushState& State() {
  static PushState state;
  return state;
}

std::filesystem::path PushFolder() { return std::filesystem::path(platform::fs::PersistentDataPath()) / "Push"; }

std::string InstallationToken() {
  const std::filesystem::path path = PushFolder() / "token";
  std::ifstream in(path);
  std::string token;
  // Reading with >> skips white space, so a trailing newline does no harm. A missing, empty or
  // damaged file fails this test and a new token replaces it.
  if (in >> token && IsUuidText(token)) return token;
  token = RandomUuidV4();
  std::error_code ec;
  std::filesystem::create_directories(PushFolder(), ec);
  if (!platform::fs::WriteFileAtomic(path.string(), token))
    platform::log::Warning("Push: cannot keep the token in " + path.string() + "; a new one comes next launch");
  return token;
}

// A message object {"from", "title", "body"} with text values; none (and
// what is wrong in fault) for anything else.
std::optional<PushMessage> MessageFrom(const nlohmann::json& j, std::string& fault) {
  if (!j.is_object()) return fault = "not a JSON object", std::nullopt;
  // The contains test must come first, because operator[] on a const object requires the key to
  // exist.
  for (const char* key : {"from", "title", "body"})
    if (j.contains(key) && !j[key].is_string()) return fault = std::string("\"") + key + "\" is not text", std::nullopt;
  auto text = [&j](const char* key) { return j.contains(key) ? j[key].get<std::string>() : std::string(); };
  PushMessage message{text("from"), std::nullopt};
  // One of the two keys is enough: {"title": "Hi"} gives a notification with an empty body, while
  // {"from": "a"} gives a data-only message.
  if (j.contains("title") || j.contains("body")) message.notification = PushNotification{text("title"), text("body")};
  return message;
}

std::optional<PushMessage> ReadInboxFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string fault;
  // With exceptions off, a syntax error or unopened file yields a discarded value, which is no
  // object, so the result is none. The fault text is dropped here; the caller logs its own line.
  return MessageFrom(nlohmann::json::parse(in, nullptr, false), fault);
}

void LookAtInbox(PushState& state) {
  const auto now = std::chrono::steady_clock::now();
  if (now < state.nextInboxLook) return;
  state.nextInboxLook = now + std::chrono::seconds(1);
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // With the error code given, a folder that does not exist gives an empty loop instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(PushMessaging::InboxPath(), ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // Directory order is unspecified; sorting by path makes delivery follow the names, compared as
  // text, so "10.json" comes before "2.json".
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::optional<PushMessage> message = ReadInboxFile(path);
    if (message) {
      state.messages.push_back(std::move(*message));
      std::filesystem::remove(path, ec);
    } else {
      platform::log::Warning("Push: " + path.string() + " is not a message object; set aside");
      // The new extension, as in "a.json.rejected", keeps the file out of later looks, so it is
      // not reported again.
      std::filesystem::rename(path, path.string() + ".rejected", ec);
    }
  }
}

std::chrono::steady_clock::duration Seconds(double seconds) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// One line for the first failure of a run of failed polls.
void ServiceFailed(PushState& state, const std::string& what) {
  // Reads the URL from the finished request, so servicePoll must still be set; LookAtService
  // resets it only afterwards.
  if (!state.serviceFailing)
    platform::log::Warning("Push: " + platform::http::UrlForLog(state.servicePoll->Url()) + ": " + what +
                           "; polling again");
  state.serviceFailing = true;
}

void ReadServiceAnswer(PushState& state) {
  platform::http::Request& poll = *state.servicePoll;
  if (poll.GetResult() != platform::http::Result::Success || poll.ResponseCode() != 200) {
    ServiceFailed(state, poll.Error().empty() ? "status " + std::to_string(poll.ResponseCode()) : poll.Error());
    return;
  }
  const nlohmann::json answer = nlohmann::json::parse(poll.Text(), nullptr, false);
  if (!answer.is_array()) return ServiceFailed(state, "the answer is not a list of messages");
  // A list ends the run of failures even if entries in it are malformed; those are logged one by
  // one below.
  state.serviceFailing = false;
  for (const nlohmann::json& entry : answer) {
    std::string fault;
    if (std::optional<PushMessage> message = MessageFrom(entry, fault)) {
      state.messages.push_back(std::move(*message));
    } else {
      platform::log::Warning("Push: " + platform::http::UrlForLog(poll.Url()) + ": a message is malformed (" + fault +
                             "); dropped");
    }
  }
}

// Collects the answer of the poll under way, or starts the next one when due.
void LookAtService(PushState& state) {
  const auto now = std::chrono::steady_clock::now();
  if (state.servicePoll) {
    if (!state.servicePoll->IsDone()) return;
    ReadServiceAnswer(state);
    state.servicePoll.reset();
    // The pause runs from the collection of the answer, not from the sending, and applies after a
    // failure too: with 1 second, a poll answered after 3 seconds is followed by one at about 4.
    state.nextServiceLook = now + Seconds(state.script.servicePollSeconds);
  }
  if (state.serviceUrl.empty() || state.token.empty() || now < state.nextServiceLook) return;
  // Leaves nextServiceLook alone, so the next Poll asks again and polling resumes once the network
  // is back.
  if (!Device::IsNetworkReachableFor(state.serviceUrl)) return;
  auto poll = std::make_unique<platform::http::Request>("POST", state.serviceUrl + PushMessaging::SERVICE_POLL_PATH);
  poll->SetHeader("Content-Type", "application/json");
  poll->SetBody(nlohmann::json{{"token", state.token}}.dump());
  poll->SetTimeoutSeconds(PushMessaging::SERVICE_TIMEOUT_SECONDS);
  poll->Send();
  state.servicePoll = std::move(poll);
}

}  // namespace

const char* PushDependencyStatusName(PushDependencyStatus status) {
  switch (status) {
    case PushDependencyStatus::Available: return "Available";
    case PushDependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case PushDependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case PushDependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case PushDependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

bool PushMessaging::CheckAndFixDependenciesAsync(std::function<void(PushDependencyStatus)> answer, std::string& error) {
  PushState& state = State();
  if (state.script.startFailure) {
    error = *state.script.startFailure;
    return false;
  }
  // The answer gets the script's status as it stands at the next Poll, not as it is now.
  state.pendingAnswers.push_back(std::move(answer));
  return true;
}

int PushMessaging::AddTokenReceivedHandler(std::function<void(const std::string&)> handler) {
  PushState& state = State();
  // Both kinds of handler draw from one counter, so an id is in at most one map and RemoveHandler
  // needs no kind.
  const int id = state.nextId++;
  state.tokenHandlers[id] = std::move(handler);
  state.tokenDue.push_back(id);
  return id;
}

int PushMessaging::AddMessageReceivedHandler(std::function<void(const PushMessage&)> handler) {
  PushState& state = State();
  const int id = state.nextId++;
  state.messageHandlers[id] = std::move(handler);
  return id;
}

void PushMessaging::RemoveHandler(int id) {
  State().tokenHandlers.erase(id);
  State().messageHandlers.erase(id);
}

void PushMessaging::InjectMessage(PushMessage message) { State().messages.push_back(std::move(message)); }

std::string PushMessaging::InboxPath() { return (PushFolder() / "inbox").string(); }

void PushMessaging::Poll() {
  PushState& state = State();
  // Handlers may subscribe or inject while they run: work on what is due now.
  std::vector<std::function<void(PushDependencyStatus)>> answers;
  answers.swap(state.pendingAnswers);
  for (auto& answer : answers)
    if (answer) answer(state.script.status);
  if (!state.tokenDue.empty() && !state.script.withholdToken) {
    std::vector<int> due;
    due.swap(state.tokenDue);
    const std::string token = InstallationToken();
    state.token = token;
    // An id can outlive its handler, since RemoveHandler leaves tokenDue untouched; the lookup
    // skips such ids.
    for (int id : due)
      if (auto it = state.tokenHandlers.find(id); it != state.tokenHandlers.end() && it->second) it->second(token);
  }
  // Without a message handler nothing is consumed: queued messages wait in memory and inbox files
  // stay on disk.
  if (state.messageHandlers.empty()) return;
  LookAtInbox(state);
  LookAtService(state);
  std::vector<PushMessage> messages;
  messages.swap(state.messages);
  for (const PushMessage& message : messages) {
    // The copy lets a handler add or remove others during the loop; such changes count from the
    // next message on.
    auto handlers = state.messageHandlers;
    for (auto& [id, handler] : handlers)
      if (handler) handler(message);
  }
}

void PushMessaging::SetServiceAddress(std::string baseUrl) {
  // The poll path is appended directly, so a base must end with a slash. An empty one stays empty,
  // which stops new polls.
  if (!baseUrl.empty() && !baseUrl.ends_with('/')) baseUrl += '/';
  State().serviceUrl = std::move(baseUrl);
}

void PushMessaging::SetScript(Script script) { State().script = std::move(script); }

// Also drops a poll under way and restarts ids at 1, so older ids must not be used afterwards. The
// token file stays.
void PushMessaging::Reset() { State() = PushState{}; }

}  // namespace platform::sdk
