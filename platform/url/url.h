#pragma once
// The system's URL opener: shows a web page or a store page in the desktop's
// browser.
//
// Only "https:" and "http:" addresses with a plain host are opened, plus the
// store scheme "market://details?id=<package>[&referrer=...]", which is turned
// into the store's web page for that package (StoreWebPage). Anything else
// (file:, javascript:, a bare word, an address with spaces, quotes or control
// characters, a package id that is not a dotted identifier) is refused with
// one line "URL: refused <address>: <reason>" and nothing is started.
//
// The opener program (xdg-open unless SetOpenerProgram or the environment
// variable DOODLEWICK_URL_OPENER names another) is started with posix_spawn
// and an argument vector of exactly two entries, the program and the
// address: no shell ever sees the address. Open does not wait for the
// program; finished openers are reaped at the next Open. Main thread only;
// nothing here throws.

#include <optional>
#include <string>
#include <string_view>

namespace platform::url {

// The store page of an application: "market://details?id=" + packageId.
std::string StorePageAddress(std::string_view packageId);

// The web page that stands for a store address ("market://details?..."):
// the store's web base (setting, below) + "?" + the query. nullopt when the
// address is not a well-formed store details address.
std::optional<std::string> StoreWebPage(std::string_view storeAddress);

// What Open would hand to the opener program: the address itself for a
// well-formed web address, the web page for a store address, nullopt (with
// the reason in *why when given) for everything else. Costs one pass over
// the address; starts nothing and logs nothing.
std::optional<std::string> Resolve(std::string_view address, std::string* why = nullptr);

// Resolves the address and starts the opener on it. True when the opener
// program was started; false (and one log line) when the address was
// refused or the program could not be started.
bool Open(std::string_view address);

// The program that opens addresses; an empty string goes back to the
// default (DOODLEWICK_URL_OPENER, else "xdg-open" looked up in PATH).
void SetOpenerProgram(std::string program);
std::string OpenerProgram();

// The store's web base that store addresses are turned into; an empty
// string goes back to the default.
void SetStoreWebBase(std::string base);
std::string StoreWebBase();

// Waits until every opener started so far has ended (tests and shut-down;
// blocks for as long as the slowest opener runs).
void WaitForOpeners();

}  // namespace platform::url
