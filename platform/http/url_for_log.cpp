/*
 * Builds the loggable URL by plain text search, without checking that the URL is valid. It cuts
 * the fragment, splits off the query, drops the user part of a URL with a scheme, then masks the
 * query piece by piece.
 */
#include "platform/http/http.h"

namespace platform::http {

std::string UrlForLog(std::string_view url) {
  // The fragment goes first because a question mark inside it starts no query: "h/p#a?b=c" gives
  // "h/p".
  if (size_t hash = url.find('#'); hash != std::string_view::npos) url = url.substr(0, hash);
  std::string_view query;
  bool hasQuery = false;
  if (size_t mark = url.find('?'); mark != std::string_view::npos) {
    query = url.substr(mark + 1);
    url = url.substr(0, mark);
    hasQuery = true;
  }

  std::string out;
  if (size_t scheme = url.find("://"); scheme != std::string_view::npos) {
    size_t hostStart = scheme + 3;
    size_t hostEnd = url.find('/', hostStart);
    if (hostEnd == std::string_view::npos) hostEnd = url.size();
    std::string_view authority = url.substr(hostStart, hostEnd - hostStart);
    // Searching from the end also drops a password that contains an at sign: "u:p@q@h" leaves "h".
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    out.append(url.substr(0, hostStart)).append(authority).append(url.substr(hostEnd));
  } else {
    out.append(url);
  }

  if (hasQuery) {
    out += '?';
    bool first = true;
    while (true) {
      size_t amp = query.find('&');
      // Without a further ampersand this takes the rest. "a=1&b&" becomes "a=*&*&", the empty last
      // piece adding nothing.
      std::string_view piece = query.substr(0, amp);
      if (!first) out += '&';
      first = false;
      if (size_t eq = piece.find('='); eq != std::string_view::npos)
        out.append(piece.substr(0, eq)).append("=*");
      else if (!piece.empty())
        out += '*';
      if (amp == std::string_view::npos) break;
      query.remove_prefix(amp + 1);
    }
  }

  // One URL, one log line, whatever it holds.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

}  // namespace platform::http
