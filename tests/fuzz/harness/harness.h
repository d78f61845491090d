#pragma once
// The fuzz harnesses: one function per reader of outside or stored bytes,
// each handing the bytes to the same entry point the game uses on them.
// The libFuzzer programs (tests/fuzz/libfuzzer) run one each; the quick
// suite (tests/fuzz/replay) runs every file of tests/fuzz/corpus/<name>/
// through the same function.
//
// A harness aborts (so the fuzzer keeps the input) when the reader breaks a
// promise it makes about its own result, e.g. bytes it accepted that do not
// read back the same after writing them again; every other fault shows up
// as a sanitizer report or a crash.

#include <span>
#include <string_view>

namespace fuzz {

// What the reader made of the bytes.
enum class Verdict {
  Accepted,  // read as the game's data
  Refused,   // refused, with the reader's own log line and default data
};

struct Harness {
  const char* name;  // also the corpus folder's name
  Verdict (*run)(std::string_view bytes);
};

// Every harness, in name order.
std::span<const Harness> Harnesses();
// nullptr when no harness has that name.
const Harness* FindHarness(std::string_view name);

// Quiets the log and prepares what the readers need (once per process).
void Prepare();

}  // namespace fuzz
