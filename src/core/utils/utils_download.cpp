/*
 * Downloads a picture and hands it to a callback as a shared, read-only image. The request is sent
 * and polled to its end, then checked, decoded and delivered in that order, and a failed check or
 * decode logs a reason and ends the routine early.
 */
#include "platform/http/http.h"
#include "src/core/utils/utils.h"

engine::Routine Utils::GetTextureFromURL(std::string url, std::function<void(Picture)> callback) {
  platform::http::Request request("GET", url);
  request.SetTimeoutSeconds(TEXTURE_TIMEOUT_SECONDS);
  request.SetFollowRedirects(true);
  platform::http::Client& client = platform::http::Client::Default();
  request.Send(client);
  client.Poll();
  while (!request.IsDone()) {
    co_await engine::NextFrame{};
    client.Poll();
  }

  // Capturing url by reference is sound because by-value parameters live in the coroutine's frame
  // across each wait.
  auto fail = [&url](const std::string& reason) {
    Logger::Error("[Load Texture Error]" + reason + " (" + platform::http::UrlForLog(url) + ")", Logger::TAG);
  };
  if (request.GetResult() != platform::http::Result::Success) {
    fail(request.Error().empty() ? platform::http::ResultName(request.GetResult()) : request.Error());
    co_return;
  }
  std::optional<engine::gfx::Image> image = engine::gfx::DecodeImage(request.Bytes(), platform::http::UrlForLog(url));
  if (!image) {
    fail("the answer is not a PNG or JPEG picture");
    co_return;
  }
  Picture picture = std::make_shared<const engine::gfx::Image>(std::move(*image));
  try {
    if (callback) callback(std::move(picture));
  } catch (const std::exception& e) {
    LogDeliveryFailure(e.what());
  }
}
