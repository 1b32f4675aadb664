// Checking a `write` file of fields against its size: a file of N distinct
// keys is parsed and checked (it is refused at its first unknown key, after
// all of them were taken in). The fitted complexity should come out as N or
// N log N, never N squared.
#include <benchmark/benchmark.h>

#include <string>

#include "settings/settings_edit.h"

namespace orv {
namespace {

std::string FileOfKeys(std::int64_t keys) {
  std::string text = "{";
  for (std::int64_t i = 0; i < keys; ++i) {
    if (i > 0) text += ',';
    text += "\"key" + std::to_string(i) + "\":1";
  }
  return text + "}";
}

void BM_CheckFileOfDistinctKeys(benchmark::State& state) {
  const std::string text = FileOfKeys(state.range(0));
  for (auto _ : state) {
    std::string error;
    std::optional<nlohmann::json> fields = settings::ParseFieldsFile(text, &error);
    benchmark::DoNotOptimize(
        settings::MakeSettingsEdit(*fields, {}, settings::EditTarget::kMainSettings, &error));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CheckFileOfDistinctKeys)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();
