#include "src/services/backend/requests.h"

namespace Plimsa::SDK {

platform::http::Request GetRequest(std::string URL, std::string method, std::optional<std::string> token,
                                   std::optional<std::string> bodyRaw, int timeout) {
  platform::http::Request request(std::move(method), std::move(URL));
  if (token) request.SetHeader(TOKEN_HEADER, *token);
  if (bodyRaw && !bodyRaw->empty()) {
    request.SetBody(std::move(*bodyRaw));
    request.SetHeader("Content-Type", "application/json");
  }
  request.SetTimeoutSeconds(timeout);
  return request;
}

RequestOutcome ClassifyRequest(const platform::http::Request& request) {
  if (request.GetResult() != platform::http::Result::Success) return RequestOutcome::Failure;
  return request.ResponseCode() == 200 ? RequestOutcome::Success : RequestOutcome::OtherStatus;
}

void SendRequest(platform::http::Request& request) {
  if (engine::World* world = engine::World::TryCurrent()) world->GetSystem<HttpPollSystem>();
  request.Send();
}

engine::WaitUntil UntilDone(const platform::http::Request& request) {
  return engine::WaitUntil{[&request] { return request.IsDone(); }};
}

void HttpPollSystem::BeginFrame() { platform::http::Client::Default().Poll(); }

std::optional<ResponseData> ReadResponseData(std::string_view text, std::string& error) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "the answer is not a JSON object";
    return std::nullopt;
  }
  ResponseData data;
  auto message = j.find("message");
  if (message != j.end() && !message->is_null()) {
    if (!message->is_string()) {
      error = "the answer's message is not a text";
      return std::nullopt;
    }
    data.message = message->get<std::string>();
  }
  return data;
}

}  // namespace Plimsa::SDK
