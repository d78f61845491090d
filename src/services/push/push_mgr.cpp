/*
 * Obtains this device's push token, registers it once with the back-end and passes incoming
 * messages on to the game. Two inputs arrive independently: SetupInfo brings the address and
 * player id through a Boot hook, and OnInitializePushMessenger starts the dependency check whose
 * success adds the token and message handlers. StartRegisterPN waits until both sides are in
 * place, then sends its POST. Update polls the SDK each frame, and message bodies leave through
 * MessageNotifyEvent. Awake and Start place entries in shared hook tables, which OnDestroy takes
 * back.
 */
#include "src/core/boot/boot.h"
#include "src/core/progression/progression.h"
#include "src/services/backend/backend.h"
#include "src/services/push/push.h"

namespace Plimsa::SDK {

PLIMSA_JSON_RECORD(PushMgr::PushRegisterParams, token, platform, plUid, bundleId, country)

void PushMgr::Awake() {
  SingletonPersistent::Awake();
  if (Instance() != this) return;
  BootHooks& hooks = Boot::Hooks();
  // A hook that is already installed stays. installedHook_ records that the slot was filled here,
  // so OnDestroy clears only its own entry. The lambda asks Instance() at call time instead of
  // capturing this, so a call with no live instance does nothing.
  if (!hooks.pushSetupInfo) {
    hooks.pushSetupInfo = [](const GameInfo& info, const std::string& playerId) {
      if (PushMgr* push = Instance()) push->SetupInfo(info, playerId);
    };
    installedHook_ = true;
  }
}

void PushMgr::Start() {
  if (Instance() != this || chainedCommands_) return;
  GameApplicationHooks& hooks = GameApplication::Hooks();
  // The earlier function is kept for OnDestroy to restore and also captured by value in the new
  // one, which calls it first so that its commands stay registered. chainedCommands_ stops a
  // second Start from wrapping the chain around itself.
  earlierCommands_ = hooks.registerCommands;
  hooks.registerCommands = [earlier = earlierCommands_](platform::console::Console& console) {
    if (earlier) earlier(console);
    RegisterCommands(console);
  };
  chainedCommands_ = true;
}

void PushMgr::RegisterCommands(platform::console::Console& console) {
  console.AddCommand("push", 1, platform::console::UNLIMITED, "Deliver a push message with this text",
                     [&console](const platform::console::Arguments& args) {
                       std::string text;
                       // Joined with single spaces: the arguments "hello" and "world" become
                       // "hello world".
                       for (const auto& arg : args) text += (text.empty() ? "" : " ") + arg.text;
                       platform::sdk::PushMessaging::InjectMessage(
                           {CONSOLE_SENDER, platform::sdk::PushNotification{"", text}});
                       PushMgr* push = Instance();
                       // Handlers are added only after the dependency check succeeds, so an empty
                       // handlerIds_ means that nothing here can receive the message yet.
                       if (push && !push->handlerIds_.empty()) console.Print("push: delivered at the next frame");
                       else console.Print("push: waiting until push messaging starts (after the configured level)");
                     });
}

void PushMgr::OnDestroy() {
  for (int id : handlerIds_) platform::sdk::PushMessaging::RemoveHandler(id);
  handlerIds_.clear();
  if (chainedCommands_) GameApplication::Hooks().registerCommands = earlierCommands_;
  chainedCommands_ = false;
  if (installedHook_) Boot::Hooks().pushSetupInfo = {};
  installedHook_ = false;
}

// The SDK answers in its Poll, as the real one answers from its own thread.
void PushMgr::Update() {
  platform::sdk::PushMessaging::Poll();
  reminder_.Tick();
}

void PushMgr::SetupInfo(const GameInfo& info, const std::string& PLUID) {
  // The first call wins and later ones change nothing. isSetUp is raised after gameInfo and pluid
  // are filled, because StartRegisterPN relies on it before dereferencing gameInfo.
  if (isSetUp) return;
  gameInfo = Settings{info.DecodedApiURL(), info.plimsaToken_android};
  pluid = PLUID;
  isSetUp = true;
  // The push service of this run's back-end (on this desktop, the development back-end's).
  platform::sdk::PushMessaging::SetServiceAddress(gameInfo->apiURL);
  Logger::Info("Setting Up done", TAG);
}

void PushMgr::OnInitializePushMessenger() {
  if (isInitCall) return;
  isInitCall = true;
  Logger::Info("OnInitializePushMessenger", TAG);
  // The callbacks hold a Ref rather than this and resolve it on every call, so an answer that
  // comes after the component is destroyed is dropped.
  engine::Ref<PushMgr> self(this);
  std::string error;
  bool started = platform::sdk::PushMessaging::CheckAndFixDependenciesAsync(
      [self](platform::sdk::PushDependencyStatus status) {
        PushMgr* push = self.Get();
        if (!push) return;
        if (status != platform::sdk::PushDependencyStatus::Available) {
          Logger::Error(std::string("Could not resolve all push dependencies: ") +
                            platform::sdk::PushDependencyStatusName(status),
                        TAG);
          return;
        }
        Logger::Info("Push messaging is ready", TAG);
        push->handlerIds_.push_back(platform::sdk::PushMessaging::AddTokenReceivedHandler([self](const std::string& t) {
          if (PushMgr* p = self.Get()) p->OnTokenReceived(t);
        }));
        push->handlerIds_.push_back(
            platform::sdk::PushMessaging::AddMessageReceivedHandler([self](const platform::sdk::PushMessage& m) {
              if (PushMgr* p = self.Get()) p->OnMessageReceived(m);
            }));
      },
      error);
  if (!started) Logger::Error(error, "[PLIMSA][PushMessaging]");
  // Started without waiting for the check's answer: the routine itself waits frame by frame for
  // the setup and a token, in whichever order they come.
  StartRoutine(StartRegisterPN());
}

void PushMgr::OnTokenReceived(const std::string& newToken) {
  // The token itself is a credential of this device: only its length is logged.
  Logger::Info("Received Registration Token (" + std::to_string(newToken.size()) + " characters)", TAG);
  token = newToken;
}

void PushMgr::OnMessageReceived(const platform::sdk::PushMessage& message) {
  // The notification part is optional, so it has to be checked before the title and body are read
  // below.
  if (!message.notification) {
    Logger::Error("a message from " + message.from + " has no notification part", "[OnMessageReceived]");
    return;
  }
  Logger::Info("Received a new message from: " + message.from + " Title: " + message.notification->title +
                   " Body: " + message.notification->body,
               TAG);
  if (StringEvent* event = MessageNotifyEvent.Get()) event->Raise(message.notification->body);
}

engine::Routine PushMgr::StartRegisterPN() {
  Logger::Info("StartRegisterPN", TAG);
  while (!isSetUp || token.empty()) co_await engine::NextFrame{};
  Logger::Info("StartRegisterPN-----", TAG);
  PushRegisterParams body;
  body.token = token;
  body.plUid = pluid;
  body.bundleId = platform::sdk::Device::ApplicationIdentifier();
  body.country = DeviceInfo::Instance().Country();
  platform::http::Request request = GetRequest(gameInfo->apiURL + PUSH_REGISTER_API, "POST", gameInfo->token,
                                               GetBodyRawFromSerializeClass(body), REQUEST_TIMEOUT_SECONDS);
  SendRequest(request);
  co_await UntilDone(request);
  switch (ClassifyRequest(request)) {
    case RequestOutcome::Failure: Logger::Info("Requesting failed: " + request.Error(), TAG); break;
    case RequestOutcome::Success: Logger::Info("Register Successful", TAG); break;
    case RequestOutcome::OtherStatus: Logger::Info("Response code: " + std::to_string(request.ResponseCode()), TAG); break;
  }
  // Set after every outcome, so it says that the attempt has ended, not that the back-end accepted
  // it.
  registrationDone_ = true;
}

DW_REGISTER_COMPONENT(PushMgr, "PushMgr") {
  t.Field("MessageNotifyEvent", &PushMgr::MessageNotifyEvent);
  t.Method("OnInitializePushMessenger", &PushMgr::OnInitializePushMessenger);
}

}  // namespace Plimsa::SDK
