#pragma once
// Local stand-ins for the outside SDKs the game's service layer talks to:
//
// - Attribution: the attribution SDK. A user id that is stable for the
//   installation (empty until the SDK has started), and a local event log:
//   named events, level start and end, rating, ad load, impression, click,
//   close and paid-revenue reports, one JSON object per line in
//   <persistent data folder>/Attribution/events.jsonl.
// - DevicePlugin and SoundModeDetector: the maker's device plugin (country
//   code, advertising id) and its sound-mode detector, answered from this
//   desktop: the country from the locale, an advertising id made once per
//   installation, the sound mode "normal".
// - Social: the social-login SDK (login, Graph and app requests), answered
//   by the development back-end's test users (its section below).
// - Device: facts of the machine (model, operating-system description, a
//   device id), network reachability (--offline turns it off), the player's
//   advertising-id opt-out (--no-ad-id), the application identifier and toasts
//   (shown as log lines "Toast: ...").
//
// - InstalledApps: whether another application is installed (its desktop
//   entry), PushMessaging: the push-messaging SDK fed from this machine, and
//   DesktopNotification: notifications through the session's service.
// - AdMediation and AudioAds: the ad mediation and audio-ad SDKs, serving
//   house ads (ad_sdks.h).
//
// They behave like the real services from the game's side; tests script them
// (DevicePlugin::SetScript, SoundModeDetector::ReportChange, Attribution hooks
// and ResetForNewLaunch). Ids come from the operating system's random source,
// never from the engine's seeded generator, so two seeded runs on two
// machines never share an id. Log lines start "Attribution: " or "Device: ".
// Main thread only; nothing here throws.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdk/ad_sdks.h"

namespace platform::sdk {

// A random (version 4) UUID in its 36-character lower-case hyphenated form.
std::string RandomUuidV4();

// True for the 36-character lower-case hyphenated form of any UUID.
bool IsUuidText(std::string_view text);

// ---- Device facts ----------------------------------------------------------------

class Device {
 public:
  // The package identifier of this game.
  static std::string ApplicationIdentifier();
  // The machine's vendor and product name from the firmware tables, else the
  // processor architecture ("x86_64"). Read once per call (a few small files).
  static std::string Model();
  // "Linux <kernel release> / <distribution name>", for instance
  // "Linux 6.1.0-18-amd64 / Debian GNU/Linux 12 (bookworm)".
  static std::string OsDescription();
  // 16 lower-case hexadecimal digits that stay the same for this machine and
  // this game: derived from the machine id (hashed with the game's name, so
  // the machine id itself never leaves the machine); without a machine id, a
  // random id kept in the persistent data folder.
  static std::string UniqueDeviceId();

  // Whether the network counts as reachable. False while turned off for the
  // run (--offline, SetNetworkReachable(false)). Otherwise true when the route
  // table lists a route through an interface that is not loopback and whose
  // link is not down (a pulled cable, a dropped Wi-Fi), or when the latest
  // exchange with a back-end on this machine (a loopback address) got an
  // answer; a machine whose route table cannot be read counts as reachable.
  // The answer is kept for NETWORK_FACTS_SECONDS, so calling it every frame
  // costs a clock read; a fresh look reads two small kernel tables and one
  // small file per listed interface, never the network itself.
  static bool IsNetworkReachable();
  static void SetNetworkReachable(bool reachable);
  // The same for a back-end at serverUrl: one on this machine ("localhost",
  // 127.0.0.0/8, [::1]; the development back-end) needs no route, so it
  // counts as reachable until an exchange with it goes unanswered; any other
  // address (or "") is IsNetworkReachable. Same cost.
  static bool IsNetworkReachableFor(std::string_view serverUrl);

  static constexpr double NETWORK_FACTS_SECONDS = 2.0;

  // Where the reachability facts come from; tests point them at a fake
  // route table and a recorded last-request result.
  struct NetworkFacts {
    std::string routeTable = "/proc/net/route";
    std::string ipv6RouteTable = "/proc/net/ipv6_route";
    // Holds <interface>/operstate.
    std::string interfaceFolder = "/sys/class/net";
    // The latest loopback exchange (see platform::http::LastLoopbackAnswer).
    std::function<std::optional<bool>()> loopbackAnswered = {};
    // Seconds on a steady clock.
    std::function<double()> clockSeconds = {};
  };
  // Replaces the sources (empty functions keep the real ones) and drops the
  // kept answer. ResetNetworkFacts goes back to this machine's.
  static void SetNetworkFacts(NetworkFacts facts);
  static void ResetNetworkFacts();

  // The player's choice not to share an advertising id (--no-ad-id).
  static void SetAdvertisingIdOptOut(bool optOut);
  static bool IsAdvertisingIdOptOut();

  // A short message for the player; a desktop shows it as the log line
  // "Toast: <message>" (important level). Costs one log line.
  static void ShowToast(std::string_view message);
};

// ---- Installed applications -----------------------------------------------------------

// What a store app's "is it installed" question means on this desktop: an
// application counts as installed when a desktop entry <id>.desktop exists
// in the "applications" folder of XDG_DATA_HOME (default ~/.local/share) or
// of one of XDG_DATA_DIRS (default /usr/local/share:/usr/share).
class InstalledApps {
 public:
  // A plain application id: 1 to 255 letters, digits, ".", "_" or "-", not
  // starting with "." or "-" and without "..". Only such an id is ever put
  // into a file name.
  static bool IsPlainAppId(std::string_view id);
  // False, without looking, for an id that is not plain (one line "Device:
  // not an application id ..."). Costs one file-status call per data folder.
  static bool IsInstalled(std::string_view id);
};

// ---- Push messaging ---------------------------------------------------------------

// The push-messaging SDK. On this desktop a message is one that someone on
// this machine hands over: a test or the developer console through
// InjectMessage, or any program that drops a JSON file {"from": ..., "title":
// ..., "body": ...} into the inbox folder <persistent data folder>/Push/inbox
// (each file is delivered once and removed; a file that is not such an
// object is set aside with one warning). The token is made once per
// installation (a random UUID kept in <persistent data folder>/Push/token).
// Like the real SDK it answers later: the dependency check's status, the
// token and the messages reach their handlers in Poll, which the game calls
// once per frame. Log lines start "Push: ".
//
// With a push service (SetServiceAddress: the development back-end, which
// queues messages injected for a registered token at POST /devserver/push),
// Poll also fetches this device's queued messages: POST
// <base>devserver/push/poll with {"token": T}, once the token is handed out,
// at most one request at a time and one every SERVICE_POLL_SECONDS, never
// waiting for the answer inside a frame. The answer is a JSON array of
// {"from", "title", "body"} objects (text values; without title and body a
// data-only message). An entry that is not such an object is dropped with
// one line naming the service and the fault; a failed poll gets one line
// (and no more until a poll succeeds again), and the next poll tries again.
enum class PushDependencyStatus { Available, UnavailableDisabled, UnavailableMissing, UnavailableUpdating, UnavailableOther };
const char* PushDependencyStatusName(PushDependencyStatus status);

struct PushNotification {
  std::string title;
  std::string body;
};
struct PushMessage {
  std::string from;
  std::optional<PushNotification> notification;  // none for a data-only message
};

class PushMessaging {
 public:
  // Starts the check of the SDK's dependencies; answer gets the status at a
  // later Poll. False, with the reason in error, when the check cannot start.
  static bool CheckAndFixDependenciesAsync(std::function<void(PushDependencyStatus)> answer, std::string& error);
  // Handlers of the token and of received messages; the first token handler
  // gets the token at the next Poll. Ids are for RemoveHandler.
  static int AddTokenReceivedHandler(std::function<void(const std::string& token)> handler);
  static int AddMessageReceivedHandler(std::function<void(const PushMessage&)> handler);
  static void RemoveHandler(int id);

  // Delivers what is due: answers, the token, injected messages and the
  // inbox's files (the folder is looked at most once a second). Costs a
  // clock read when nothing is due.
  static void Poll();
  static void InjectMessage(PushMessage message);
  static std::string InboxPath();
  // The push service's base address ("http://127.0.0.1:8787/"); "" for none.
  static void SetServiceAddress(std::string baseUrl);
  static constexpr const char* SERVICE_POLL_PATH = "devserver/push/poll";
  static constexpr double SERVICE_POLL_SECONDS = 1.0;
  static constexpr int SERVICE_TIMEOUT_SECONDS = 5;

  // Scripted behaviour for tests.
  struct Script {
    PushDependencyStatus status = PushDependencyStatus::Available;
    std::optional<std::string> startFailure = std::nullopt;  // the check fails at once
    bool withholdToken = false;                             // no token arrives
    double servicePollSeconds = SERVICE_POLL_SECONDS;       // pause between two service polls
  };
  static void SetScript(Script script);
  // Back to a fresh launch: no handlers, nothing pending, no script.
  static void Reset();
};

// ---- Desktop notifications ----------------------------------------------------------

// Shows a notification through the session's notification service (the
// freedesktop interface org.freedesktop.Notifications on the session
// D-Bus). False, with one line "Notify: ..." per run for a missing session
// bus and one per failure otherwise, when it could not be handed over.
// Blocks for the service's answer, at most NOTIFY_TIMEOUT_MS.
class DesktopNotification {
 public:
  static constexpr int NOTIFY_TIMEOUT_MS = 1000;
  static bool Notify(const std::string& appName, const std::string& title, const std::string& body);
};

// ---- The maker's device plugin ---------------------------------------------------------

// The answer of a plugin call: a text, or the message of the failure (the
// way a plugin exception reaches the game).
struct PluginAnswer {
  std::string value;
  std::string error;
  bool Ok() const { return error.empty(); }
};

class DevicePlugin {
 public:
  // The country part of the locale ($LC_ALL, else $LC_MESSAGES, else $LANG:
  // "de_DE.UTF-8" gives "DE"), as the locale writes it; "" for "C", "POSIX"
  // or a locale without a country.
  static PluginAnswer GetCountryCode();
  // The advertising id of this installation: a random UUID made on the first
  // call and kept in <persistent data folder>/DevicePlugin/advertising_id;
  // "" while the player opts out. Cost: one small file read.
  static PluginAnswer GetAdvertisingId();

  // Scripted answers for tests: a set value replaces the real one, a set
  // failure makes the call fail with that message.
  struct Script {
    std::optional<std::string> countryCode = std::nullopt;
    std::optional<std::string> countryFailure = std::nullopt;
    std::optional<std::string> advertisingId = std::nullopt;
    std::optional<std::string> advertisingIdFailure = std::nullopt;
  };
  static void SetScript(Script script);
  // Drops the script, and forgets the ids read so far so that they are read
  // again from the persistent data folder of that moment.
  static void ClearScript();
};

// The sound-mode detector: reports the device's sound mode ("normal",
// "silent", "vibrate") and its changes. A desktop always reports "normal";
// tests report changes with ReportChange.
class SoundModeDetector {
 public:
  // Creates the detector; it starts listening at once.
  static void Setup();
  static bool IsSetUp();
  static void StartListeningSoundModeChange();
  static void StopListeningSoundModeChange();
  static bool IsListening();
  // The current mode; "" before Setup.
  static std::string GetSoundMode();

  // Called with the new mode of every change reported while listening (the
  // device plugin's call into the game). An empty function removes it.
  using ChangeHandler = std::function<void(const std::string&)>;
  static void SetChangeHandler(ChangeHandler handler);
  // The device changed its mode: remembered, and passed to the handler when
  // the detector is set up and listening.
  static void ReportChange(std::string mode);

  // Back to no detector and no handler (tests).
  static void Reset();
};

// ---- The attribution SDK ---------------------------------------------------------------

enum class AdPlacementType { BANNER = 0, INTERSTITIAL = 1, REWARDED_VIDEO = 2 };

// One paid ad impression as the ad SDK reports it.
struct AdRevenue {
  std::string network;
  std::string unitId;
  std::string placement;
  AdPlacementType type = AdPlacementType::BANNER;
  double revenue = 0;  // US dollars
  std::string currency = "USD";
};

// One entry of the event log. kind is "event", "level_start", "level_end",
// "rate", "ad_load", "ad_impression", "ad_click", "ad_close" or "ad_revenue";
// the other fields are those the kind carries.
struct AttributionEvent {
  std::string kind;
  std::string name;   // event name, level name or unit id
  std::string value;  // event value
  int index = 0;      // level index, ad placement type
  bool success = false;
  double revenue = 0;
  std::string network;
  std::string currency;
};

class Attribution {
 public:
  // Makes the SDK's instance without starting it (automatic start off, its
  // own logging off). A second call changes nothing.
  static void CreateInstance();
  static bool HasInstance();
  // Starts the SDK: the installation's user id is read (made on the first
  // start ever and kept in <persistent data folder>/Attribution/user_id), and
  // events logged since the instance was made are written. Needs an
  // instance; a second call changes nothing.
  static void Start();
  static bool IsStarted();
  // The installation's user id; "" without an instance or before Start.
  static std::string UserId();

  // The reports. Each appends one line to the event log and calls the event
  // hooks; before Start the entries wait in memory and are written at Start.
  // Without an instance they are dropped with a warning line. Cost: one
  // small file append.
  static void LogEvent(std::string_view name, std::string_view value);
  static void LevelStart(int index, std::string_view levelName);
  static void LevelEnd(int index, std::string_view levelName, bool success);
  static void RateApp();
  static void AdLoad(std::string_view unitId, AdPlacementType type);
  static void AdImpression(std::string_view unitId, AdPlacementType type);
  static void AdClick(std::string_view unitId, AdPlacementType type);
  static void AdClose(std::string_view unitId, AdPlacementType type);
  static void ReportAdRevenue(const AdRevenue& revenue);

  // Called with every entry the SDK logs (the start-up copies them into the
  // social SDK's event log). Returns an id for RemoveEventHook.
  using EventHook = std::function<void(const AttributionEvent&)>;
  static int AddEventHook(EventHook hook);
  static void RemoveEventHook(int id);

  // <persistent data folder>/Attribution/events.jsonl
  static std::string EventLogPath();

  // Forgets the instance, its pending entries and its hooks, as a new launch
  // would; the stored user id and the log stay (tests).
  static void ResetForNewLaunch();
};

// ---- The social-login SDK ---------------------------------------------------------------
//
// A stand-in that does the real exchanges with the development back-end
// (tools/devserver, "social/..." and "graph/..." routes) instead of a social
// network: login lists the back-end's test users in a dialog the game shows
// (SocialDialogs) and asks the back-end for an access token for the one the
// player picks; the token, its user id, its expiry time and its permissions
// are kept in the key-value store (keys "Social.*"), so a login outlives the
// process until it expires or the player logs out. Graph requests and app
// requests are answered by the back-end over HTTP with a 10 s time-out, so
// they fail as the network fails. App activations and app events are kept
// in memory and appended to <persistent data folder>/Social/events.jsonl.
//
// Callbacks run inside Poll (called once per frame by the game's social
// component) or inside the dialogs' answers, never inside the call that
// started them. The access token goes out only in request headers; no log
// line, event log entry or file other than the store holds it. Log lines
// start "Social: ". Main thread only; nothing here throws.

struct SocialUser {
  std::string id;
  std::string name;
};

struct SocialAccessToken {
  std::string token;
  std::string userId;
  std::int64_t expiresAt = 0;  // seconds since 1970-01-01 UTC
  std::vector<std::string> permissions;
};

enum class SocialLoginStatus { LoggedIn, Cancelled, Failed };

struct SocialLoginResult {
  SocialLoginStatus status = SocialLoginStatus::Failed;
  std::string error;                        // why it failed, "" otherwise
  std::vector<std::string> declined;        // asked-for permissions the player refused
};

// The answer of a Graph or app request: the raw JSON text, or the reason
// it has none ("Couldn't connect to server", "HTTP 401: ...").
struct SocialGraphResult {
  bool ok = false;
  std::string text;
  std::string error;
};

// What the player chose in the login dialog: a test user (empty: cancelled)
// and the asked-for permissions they refused.
struct SocialLoginChoice {
  std::string userId;
  std::vector<std::string> declined;
};

// The dialogs the SDK opens; the game shows them over its screens. Each must
// call done exactly once, later or at once.
class SocialDialogs {
 public:
  virtual ~SocialDialogs() = default;
  virtual void PickUser(const std::vector<SocialUser>& users, const std::vector<std::string>& permissions,
                        std::function<void(SocialLoginChoice)> done) = 0;
  // The ids picked among candidates; none when the player closed the dialog.
  virtual void PickFriends(const std::string& message, const std::vector<SocialUser>& candidates,
                           std::function<void(std::optional<std::vector<std::string>>)> done) = 0;
};

struct SocialAppEvent {
  std::string eventName;
  std::optional<double> valueToSum;
  bool operator==(const SocialAppEvent&) const = default;
};

class Social {
 public:
  // The back-end that answers ("http://127.0.0.1:8787/"); "" makes every
  // login and request fail with "no social back-end".
  static void SetServer(std::string baseUrl);
  static const std::string& Server();
  // Who shows the dialogs. Without one a login fails with "no login dialog".
  static void SetDialogs(std::shared_ptr<SocialDialogs> dialogs);
  // Seconds since 1970 for the expiry check; an empty function is the system clock.
  static void SetClock(std::function<std::int64_t()> clock);
  static std::int64_t NowSeconds();

  // Initialisation completes at once (the handler runs before Init returns).
  static bool IsInitialized();
  static void Init(std::function<void()> onInitComplete);
  static void ActivateApp();
  static int Activations();
  static void LogAppEvent(const std::string& eventName, std::optional<double> valueToSum);
  static const std::vector<SocialAppEvent>& AppEvents();
  // <persistent data folder>/Social/events.jsonl
  static std::string EventLogPath();

  // Fetches the test users, opens the login dialog, and asks the back-end
  // for a token for the pick. A cancel leaves the previous login as it was.
  // done runs once with the outcome.
  static void LogIn(std::vector<std::string> permissions, std::function<void(SocialLoginResult)> done);
  // Forgets the stored token.
  static void LogOut();
  // A token is stored (it may have expired: see CurrentAccessToken).
  static bool IsLoggedIn();
  static std::optional<SocialAccessToken> CurrentAccessToken();
  // Reads the back-end's answer to a login ({"accessToken": text,
  // "expiresAt": integer, "userId": text, "permissions": [text]}); the user
  // id defaults to pickedUserId (also when it is not text). None when the token or the expiry is
  // missing or not of its kind. Throws nothing.
  static std::optional<SocialAccessToken> ReadLoginAnswer(const std::string& text, const std::string& pickedUserId);

  // GET "graph/<path>" of the back-end with the stored token; path is as the
  // Graph writes it ("me?fields=id,name,picture{url}", "/me/friends").
  static void GraphGet(std::string path, std::function<void(SocialGraphResult)> done);
  // The app request dialog: the friend picker over the candidates the
  // filters give ("app_non_users": friends who do not play; otherwise those
  // who do), then POST "social/apprequests". done receives the raw result,
  // {"request": ..., "to": [ids]}, or {"error_code": 4201, "error_message":
  // "User canceled the Dialog flow"} when the player closed the picker, or
  // {"error": "..."} when a request failed.
  static void AppRequest(std::string message, std::vector<std::string> filters, std::function<void(std::string)> done);

  // Delivers the answers that arrived. Costs a look at each open request.
  static void Poll();
  // Requests still waiting for an answer.
  static int PendingRequests();

  // Forgets the dialogs, the clock, the event log in memory and the open
  // requests, as a new launch would; the stored login stays (tests).
  static void ResetForNewLaunch();
};

}  // namespace platform::sdk
