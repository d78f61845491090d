/*
 * Decides which addresses may be opened and turns store addresses into web pages. Resolve checks
 * emptiness and length first, then sends "market:" addresses to StoreWebPage and http or https
 * ones to CheckWebAddress; other schemes are refused. The checks accept listed characters only,
 * and a refusal gives its reason through an optional string.
 */
#include "platform/url/url.h"

#include <cctype>
#include <string>

namespace platform::url {
namespace {

constexpr std::string_view STORE_PREFIX = "market://details?";
constexpr std::string_view DEFAULT_STORE_WEB_BASE = "https://play.google.com/store/apps/details";
// Far above any store, referrer or community link the game opens; a longer
// address is not one of ours.
constexpr std::size_t MAX_ADDRESS_LENGTH = 2048;

std::string& StoreWebBaseSetting() {
  static std::string base;
  return base;
}

// The cast matters: isalnum is undefined for negative values, which a plain char may hold for
// bytes from 0x80 up.
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// RFC 3986 unreserved characters, and '%' for escapes.
bool IsQueryValueChar(char c) { return IsAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%'; }

// Every character an address may carry after its host: unreserved,
// reserved and '%'. Spaces, quotes, backslashes, angle brackets, braces,
// the backtick and every control or non-ASCII byte are left out.
bool IsAddressChar(char c) {
  if (IsAlnum(c)) return true;
  constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=%";
  return allowed.find(c) != std::string_view::npos;
}

// Only text is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// A dotted identifier: segments of letters, digits and '_', each starting with a letter.
bool IsPackageId(std::string_view id) {
  if (id.empty()) return false;
  // True at the start and after each dot, where a letter must follow. That refuses "a..b", "a.1b"
  // and, through the final return, "a."; a single segment such as "game" passes.
  bool segmentStart = true;
  for (char c : id) {
    if (c == '.') {
      if (segmentStart) return false;
      segmentStart = true;
    } else if (segmentStart) {
      if (!std::isalpha(static_cast<unsigned char>(c))) return false;
      segmentStart = false;
    } else if (!IsAlnum(c) && c != '_') {
      return false;
    }
  }
  return !segmentStart;
}

// Returns false so that a check can record its reason and fail in one statement; why may be null.
bool Refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return false;
}

// "host[:port]" up to the first '/', '?' or '#'.
bool CheckWebAddress(std::string_view address, std::size_t schemeLength, std::string* why) {
  std::string_view rest = address.substr(schemeLength);
  std::size_t hostEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, hostEnd);
  std::string_view host = authority;
  // Splits at the first colon, so "host:80:90" has the port "80:90" and fails on its second colon.
  // An IPv6 address in brackets is refused for the same reason.
  std::size_t colon = authority.find(':');
  if (colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    std::string_view port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5) return Refuse(why, "the port is not a number");
    for (char c : port) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return Refuse(why, "the port is not a number");
    }
  }
  if (host.empty()) return Refuse(why, "there is no host");
  if (host.front() == '-' || host.front() == '.') return Refuse(why, "the host is not a plain name");
  for (char c : host) {
    // '@' is not accepted here, so an address with a user name before the host is refused.
    if (!IsAlnum(c) && c != '-' && c != '.') return Refuse(why, "the host is not a plain name");
  }
  // Nothing follows the host, and substr would throw on npos.
  if (hostEnd == std::string_view::npos) return true;
  for (char c : rest.substr(hostEnd)) {
    if (!IsAddressChar(c)) return Refuse(why, "it holds a character no address may hold");
  }
  return true;
}

}  // namespace

std::string StorePageAddress(std::string_view packageId) {
  return std::string(STORE_PREFIX) + "id=" + std::string(packageId);
}

void SetStoreWebBase(std::string base) { StoreWebBaseSetting() = std::move(base); }

std::string StoreWebBase() {
  const std::string& base = StoreWebBaseSetting();
  return base.empty() ? std::string(DEFAULT_STORE_WEB_BASE) : base;
}

std::optional<std::string> StoreWebPage(std::string_view storeAddress) {
  if (!StartsWithNoCase(storeAddress, STORE_PREFIX)) return std::nullopt;
  std::string_view query = storeAddress.substr(STORE_PREFIX.size());
  // Parameters key=value joined by '&'; the first is the package id.
  bool first = true;
  std::size_t start = 0;
  // The <= gives an empty query, or the end of "id=a.b&", one more round with an empty parameter,
  // which is refused for lacking '='. After a normal last parameter start is size + 1 and the loop
  // ends.
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    std::string_view param = query.substr(start, end - start);
    std::size_t eq = param.find('=');
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    std::string_view key = param.substr(0, eq);
    std::string_view value = param.substr(eq + 1);
    if (first) {
      if (key != "id" || !IsPackageId(value)) return std::nullopt;
      first = false;
    } else {
      for (char c : key) {
        if (!IsAlnum(c) && c != '_') return std::nullopt;
      }
      if (value.empty()) return std::nullopt;
      for (char c : value) {
        if (!IsQueryValueChar(c)) return std::nullopt;
      }
    }
    start = end + 1;
  }
  return StoreWebBase() + "?" + std::string(query);
}

std::optional<std::string> Resolve(std::string_view address, std::string* why) {
  if (address.empty()) {
    Refuse(why, "the address is empty");
    return std::nullopt;
  }
  if (address.size() > MAX_ADDRESS_LENGTH) {
    Refuse(why, "the address is too long");
    return std::nullopt;
  }
  // Matches the bare scheme, so a "market:" address of another form is refused with a store reason
  // and not as an unknown scheme.
  if (StartsWithNoCase(address, "market:")) {
    std::optional<std::string> page = StoreWebPage(address);
    if (!page) Refuse(why, "not a store page with a package id");
    return page;
  }
  std::size_t schemeLength = 0;
  if (StartsWithNoCase(address, "https://")) {
    schemeLength = 8;
  } else if (StartsWithNoCase(address, "http://")) {
    schemeLength = 7;
  } else {
    Refuse(why, "only http, https and store addresses are opened");
    return std::nullopt;
  }
  if (!CheckWebAddress(address, schemeLength, why)) return std::nullopt;
  // Returned exactly as given, with no case change or added escapes.
  return std::string(address);
}

}  // namespace platform::url
