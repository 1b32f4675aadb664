// What a fuzz target demands of the code beyond "no crash": a broken
// demand aborts, so libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace orv::fuzz {

inline void Require(bool holds, const char* demand) {
  if (holds) return;
  std::fprintf(stderr, "fuzz demand broken: %s\n", demand);
  std::abort();
}

}  // namespace orv::fuzz
