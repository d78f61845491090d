#pragma once
// Logger: the game's tagged log. One line per message: the tag, then
// "[" + attribution user id + "]" when an id is known, then the message's
// text, with nothing between the parts:
//
//   Logger::Important("hello", "[Boot]");   // [Boot][u-123]hello, or [Boot]hello
//
// Info and Warning lines reach the console only in verbose mode (--verbose);
// Important goes to standard output and Error to standard error always. Log
// captures (tests, the developer console) see every line. Formatting one
// line costs a few small string appends; the user id provider runs once per
// line. Main thread only, like the rest of the game.

#include <concepts>
#include <functional>
#include <string>
#include <string_view>

// The text form of whatever a caller logs: texts as they are, numbers in
// decimal, booleans as "True"/"False", and nothing for a missing message.
class LogMessage {
 public:
  LogMessage(std::nullptr_t) {}
  LogMessage(const char* text) : text_(text ? text : "") {}
  LogMessage(std::string_view text) : text_(text) {}
  LogMessage(const std::string& text) : text_(text) {}
  LogMessage(bool value) : text_(value ? "True" : "False") {}
  template <std::integral N>
    requires(!std::same_as<N, bool>)
  LogMessage(N value)
      : text_(std::is_signed_v<N> ? Format(static_cast<long long>(value)) : Format(static_cast<unsigned long long>(value))) {}
  template <std::floating_point F>
  LogMessage(F value) : text_(Format(static_cast<double>(value))) {}

  const std::string& Text() const { return text_; }

 private:
  static std::string Format(long long value);
  static std::string Format(unsigned long long value);
  static std::string Format(double value);

  std::string text_;
};

class Logger {
 public:
  // The default tag of the maker's service classes.
  static constexpr const char* TAG = "[Plimsa]";

  static void Info(const LogMessage& mess, std::string_view tag = TAG);
  static void Warning(const LogMessage& mess, std::string_view tag = TAG);
  static void Important(const LogMessage& mess, std::string_view tag = TAG);
  static void Error(const LogMessage& message, std::string_view tag = TAG);

  // The line as it is written, for callers that show it elsewhere.
  static std::string FormatLine(std::string_view tag, const LogMessage& mess);

  // Where the attribution user id comes from. The attribution SDK installs
  // its provider when it starts; until then (and after a reset with an empty
  // function) lines carry no id.
  using UserIdProvider = std::function<std::string()>;
  static void SetUserIdProvider(UserIdProvider provider);
};
