#pragma once
// The one way cross-promotion reaches the system's URL opener. Private to
// the module.

#include <functional>
#include <string>

namespace Plimsa::SDK {

// Hands a store address to the URL opener (or to the opener set below),
// which refuses anything that is not a well-formed store or web address.
void OpenStoreAddress(const std::string& address);
// Replaces the opener; an empty function goes back to the URL opener.
void SetStoreAddressOpener(std::function<void(const std::string&)> opener);

}  // namespace Plimsa::SDK
