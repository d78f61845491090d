/*
 * Holds at most one pending reminder as an absolute due time and sends it from Tick once the clock
 * reaches it. The sender and clock are shared by every instance, and each falls back to the
 * platform's own when empty.
 */
#include <chrono>

#include "src/localization/localization.h"
#include "src/services/push/push.h"

namespace Plimsa::SDK {

namespace {

LocalNotificationPL::Sender& SenderSlot() {
  static LocalNotificationPL::Sender sender;
  return sender;
}

LocalNotificationPL::Clock& ClockSlot() {
  static LocalNotificationPL::Clock clock;
  return clock;
}

double Now() {
  if (ClockSlot()) return ClockSlot()();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void LocalNotificationPL::SetSender(Sender sender) { SenderSlot() = std::move(sender); }
// Pending due times are readings of the earlier clock, so change clocks only with nothing
// scheduled.
void LocalNotificationPL::SetClock(Clock clock) { ClockSlot() = std::move(clock); }

void LocalNotificationPL::ScheduleNotification(double seconds) { dueAt_ = Now() + std::max(0.0, seconds); }

void LocalNotificationPL::CancelNotification() { dueAt_.reset(); }

std::optional<double> LocalNotificationPL::SecondsLeft() const {
  if (!dueAt_) return std::nullopt;
  return std::max(0.0, *dueAt_ - Now());
}

bool LocalNotificationPL::Tick() {
  if (!dueAt_ || Now() < *dueAt_) return false;
  // Cleared before sending, so a reminder goes out at most once, even when the sender returns
  // false.
  dueAt_.reset();
  const std::string title = Localization::GetTextWithID(AlertTitleID);
  const std::string body = Localization::GetTextWithID(AlertDescriptionID);
  if (SenderSlot()) return SenderSlot()(title, body);
  return platform::sdk::DesktopNotification::Notify("Doodlewick", title, body);
}

}  // namespace Plimsa::SDK
