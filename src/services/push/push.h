#pragma once
// Push registration and reminders (namespace Plimsa::SDK).
//
// PushMgr brings up the push-messaging SDK (platform::sdk::PushMessaging)
// once the player has played enough levels (the application raises its
// InitPushEvent at the configured threshold; a listener in the start-up
// scene calls OnInitializePushMessenger), waits until it has both the
// settings with the player id (SetupInfo) and a token, and then registers
// the token once per run with "player/push/registration". The body text of
// every push message that arrives is raised on MessageNotifyEvent (the
// start-up scene passes it on to the gift count and to the message banner).
// SetupInfo also points the push stand-in at the back-end's push service, so
// messages sent there for the registered token arrive; the debug console's
// "push <text>" delivers one from this machine.
//
// LocalNotificationPL schedules a reminder as a desktop notification
// through the session's notification service (the freedesktop D-Bus
// interface): ScheduleNotification(seconds) shows AlertTitleID and
// AlertDescriptionID (localized) that many seconds of real time later,
// replacing an earlier reminder; CancelNotification drops the pending one.
// Without a session bus one line is logged and the reminder is skipped.
//
// Log lines: "[PushMgr]", "[OnMessageReceived]", "[LocalNotification]".
// Main thread only; the SDK's answers arrive in PushMgr's Update.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/core.h"
#include "platform/console/console.h"
#include "platform/sdk/sdk.h"
#include "src/core/events/events.h"
#include "src/core/settings/settings.h"
#include "src/core/singleton/singleton.h"

namespace Plimsa::SDK {

// A reminder shown as a desktop notification (see the top of this file).
class LocalNotificationPL {
 public:
  static constexpr const char* TAG = "[LocalNotification]";
  // Localization ids of the reminder's texts.
  std::string AlertTitleID = "NOTIFICATION_TITLE";
  std::string AlertDescriptionID = "NOTIFICATION_DESCRIPTION";

  // Shows the reminder after seconds of real time (0 or less: at the next
  // Tick), replacing a pending one.
  void ScheduleNotification(double seconds);
  void CancelNotification();
  // Shows the reminder when it is due; true when it was handed to the
  // service. Called each frame by the owner; costs a clock read.
  bool Tick();
  std::optional<double> SecondsLeft() const;

  // Where reminders go: platform::sdk::DesktopNotification by default.
  // Returns false when the service cannot be reached.
  using Sender = std::function<bool(const std::string& title, const std::string& body)>;
  static void SetSender(Sender sender);
  // Seconds on a steady clock (tests advance their own).
  using Clock = std::function<double()>;
  static void SetClock(Clock clock);

 private:
  std::optional<double> dueAt_;
};

class PushMgr : public Utilities::SingletonPersistent<PushMgr> {
 public:
  static constexpr const char* TAG = "[PushMgr]";
  static constexpr const char* PUSH_REGISTER_API = "player/push/registration";
  static constexpr int REQUEST_TIMEOUT_SECONDS = 5;

  // Body of the registration, fields in this order.
  struct PushRegisterParams {
    std::string token;
    std::string platform = "FCM";
    std::string plUid;
    std::string bundleId;
    std::string country;
  };

  // ---- Set in content
  engine::AssetRef<StringEvent> MessageNotifyEvent;

  void Awake() override;
  // Adds the console commands to the debug mode's (after every Awake of the
  // start-up scene, so hooks set there stay).
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // "push <text>": a message with that body from the console, delivered at
  // the next frame like one from the push service.
  static void RegisterCommands(platform::console::Console& console);
  static constexpr const char* CONSOLE_SENDER = "console";

  // Keeps the settings and the player id (also an empty one); only the first call counts.
  void SetupInfo(const GameInfo& gameInfo, const std::string& PLUID);
  // Brings up the SDK and starts the registration; only the first call counts.
  void OnInitializePushMessenger();
  void OnTokenReceived(const std::string& token);
  void OnMessageReceived(const platform::sdk::PushMessage& message);

  bool IsSetUp() const { return isSetUp; }
  bool IsInitCall() const { return isInitCall; }
  const std::string& Token() const { return token; }
  // The registration was answered (any outcome) in this run.
  bool IsRegistrationDone() const { return registrationDone_; }
  // The reminder of this run; shown from Update when due.
  LocalNotificationPL& Reminder() { return reminder_; }

 private:
  engine::Routine StartRegisterPN();

  struct Settings {
    std::string apiURL;  // decoded
    std::string token;
  };
  std::optional<Settings> gameInfo;
  std::string token;
  std::string pluid;
  bool isSetUp = false;
  bool isInitCall = false;
  bool registrationDone_ = false;
  std::vector<int> handlerIds_;
  bool installedHook_ = false;
  bool chainedCommands_ = false;
  std::function<void(platform::console::Console&)> earlierCommands_;
  LocalNotificationPL reminder_;
};

}  // namespace Plimsa::SDK
