/*
 * Builds the back-end requests made for the player, each a POST to the decoded API address, and
 * puts their failures into words for the log.
 */
#include "src/services/social/player_requests.h"

#include "platform/sdk/sdk.h"
#include "src/services/backend/backend.h"

namespace Plimsa::social_detail {

std::string AccessToken() {
  std::optional<platform::sdk::SocialAccessToken> token = platform::sdk::Social::CurrentAccessToken();
  return token ? token->token : "";
}

platform::http::Request PlayerRequest(const GameInfo& gameInfo, const std::string& endpoint, std::string body,
                                      const std::string& accessToken, int seconds) {
  platform::http::Request request =
      SDK::GetRequest(gameInfo.DecodedApiURL() + endpoint, "POST", gameInfo.plimsaToken_android, std::move(body), seconds);
  // Without a stored token the header is left out rather than sent empty.
  if (!accessToken.empty()) request.SetHeader(SOCIAL_TOKEN_HEADER, accessToken);
  return request;
}

std::string ErrorText(const platform::http::Request& request) {
  // The request's own error text goes first; without one, a 404 reads "status 404".
  if (!request.Error().empty()) return request.Error();
  return "status " + std::to_string(request.ResponseCode());
}

}  // namespace Plimsa::social_detail
