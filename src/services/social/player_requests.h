#pragma once
// The player requests of this module (cloud records and messages): the
// back-end request with the access token added. Internal to the module.

#include <optional>
#include <string>

#include "platform/http/http.h"
#include "src/core/settings/settings.h"

namespace Plimsa::social_detail {

// The header that carries the player's access token to the back-end.
inline constexpr const char* SOCIAL_TOKEN_HEADER = "Social-Token";

// The stored access token, "" without one.
std::string AccessToken();

// POST decoded apiURL + endpoint with the body, plimsaToken_android, the
// access token and a time-out of seconds.
platform::http::Request PlayerRequest(const GameInfo& gameInfo, const std::string& endpoint, std::string body,
                                      const std::string& accessToken, int seconds);

// "Couldn't connect to server", "HTTP/1.1 500 ..." or "answer larger than ...".
std::string ErrorText(const platform::http::Request& request);

}  // namespace Plimsa::social_detail
