// The libFuzzer entry of one harness; DW_FUZZ_HARNESS names it at build time.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/fuzz/harness/harness.h"

namespace {
// Set once in LLVMFuzzerInitialize, which libFuzzer calls before the first input, so the input
// function dereferences it unchecked.
const fuzz::Harness* harness = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  harness = fuzz::FindHarness(DW_FUZZ_HARNESS);
  if (!harness) {
    std::fprintf(stderr, "fuzz: no harness named %s\n", DW_FUZZ_HARNESS);
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The verdict is dropped because refusing an input is a normal result.
  harness->run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
