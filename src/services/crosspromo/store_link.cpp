/*
 * Routes store addresses to a replaceable opener, falling back to the platform's URL opener while
 * none is set.
 */
#include "src/services/crosspromo/store_link.h"

#include "platform/url/url.h"

namespace Plimsa::SDK {

namespace {
// Built on first use, so callers during static initialization find it ready.
std::function<void(const std::string&)>& Opener() {
  static std::function<void(const std::string&)> opener;
  return opener;
}
}  // namespace

void OpenStoreAddress(const std::string& address) {
  if (Opener()) Opener()(address);
  else platform::url::Open(address);
}

void SetStoreAddressOpener(std::function<void(const std::string&)> opener) { Opener() = std::move(opener); }

}  // namespace Plimsa::SDK
