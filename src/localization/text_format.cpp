/*
 * Builds display strings in two independent ways: FormatText fills numbered placeholders in one
 * left-to-right pass, and FormatNumber turns a double into short text that does not depend on the
 * locale.
 */
#include <charconv>
#include <cmath>

#include "src/localization/localization.h"

std::string FormatText(std::string_view format, std::span<const std::string> args) {
  std::string out;
  out.reserve(format.size());
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    // Doubled braces are tested before placeholders, so "{{0}}" comes out as "{0}" whatever the
    // arguments are.
    if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
      out += c;
      i += 2;
      continue;
    }
    if (c == '{') {
      const std::size_t close = format.find('}', i + 1);
      if (close != std::string_view::npos) {
        std::string_view digits = format.substr(i + 1, close - i - 1);
        std::size_t index = 0;
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        // The braces must hold nothing but digits that name an existing argument: with one
        // argument "{0}" is replaced, while "{1}", "{x}" and "{}" stay as written.
        if (!digits.empty() && ec == std::errc() && ptr == digits.data() + digits.size() && index < args.size()) {
          // Inserted text is not scanned again, so braces inside an argument are kept.
          out += args[index];
          i = close + 1;
          continue;
        }
      }
    }
    out += c;
    ++i;
  }
  return out;
}

std::string FormatText(std::string_view format, std::initializer_list<std::string> args) {
  return FormatText(format, std::span<const std::string>(args.begin(), args.size()));
}

std::string FormatNumber(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Zero also has to leave early because it lies below 1e-5 and would otherwise print in
  // scientific form.
  if (value == 0.0) return "0";  // no "-0"
  char buffer[64];
  // Values made from floats print as the float they were: 0.1f is "0.1".
  // Plain digits for the numbers texts hold; exponents only for extremes.
  const double magnitude = std::fabs(value);
  const auto form = magnitude >= 1e-5 && magnitude < 1e15 ? std::chars_format::fixed : std::chars_format::scientific;
  const float asFloat = static_cast<float>(value);
  auto result = static_cast<double>(asFloat) == value
                    ? std::to_chars(buffer, buffer + sizeof buffer, asFloat, form)
                    : std::to_chars(buffer, buffer + sizeof buffer, value, form);
  return std::string(buffer, result.ptr);
}
