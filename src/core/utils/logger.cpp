/*
 * Converts logged values to text, builds the tagged line and sends it to the platform log at the
 * chosen level. All four levels share FormatLine, so they differ only in the platform call that
 * receives the line.
 */
#include "src/core/utils/logger.h"

#include <charconv>
#include <utility>

#include "platform/log/log.h"

std::string LogMessage::Format(long long value) { return std::to_string(value); }
std::string LogMessage::Format(unsigned long long value) { return std::to_string(value); }

std::string LogMessage::Format(double value) {
  // The shortest text that reads back as the same number ("0.1", not "0.100000").
  char text[32];
  // A float arrives here widened to double, so 0.1f prints as 0.10000000149011612 while 0.1 prints
  // as 0.1. to_chars writes no terminator, hence the string built from both ends.
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::string("?");
}

namespace {

Logger::UserIdProvider& Provider() {
  static Logger::UserIdProvider provider;
  return provider;
}

}  // namespace

std::string Logger::FormatLine(std::string_view tag, const LogMessage& mess) {
  std::string line(tag);
  if (const auto& provider = Provider()) {
    // The provider runs while a line is being built, so it must not log itself: that would call it
    // again without end.
    std::string id = provider();
    if (!id.empty()) line += "[" + id + "]";
  }
  line += mess.Text();
  return line;
}

void Logger::Info(const LogMessage& mess, std::string_view tag) { platform::log::Info(FormatLine(tag, mess)); }

void Logger::Warning(const LogMessage& mess, std::string_view tag) { platform::log::Warning(FormatLine(tag, mess)); }

void Logger::Important(const LogMessage& mess, std::string_view tag) {
  platform::log::Important(FormatLine(tag, mess));
}

void Logger::Error(const LogMessage& message, std::string_view tag) { platform::log::Error(FormatLine(tag, message)); }

void Logger::SetUserIdProvider(UserIdProvider provider) { Provider() = std::move(provider); }
