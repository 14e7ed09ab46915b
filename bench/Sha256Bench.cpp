// The fingerprint of a downloaded update, taken as its pieces arrive: SHA-256 over 16 MB given in
// pieces of 16 kB (what a network read hands over), reported as bytes per second.
#include <benchmark/benchmark.h>

#include <string>

#include "core/Sha256.h"

namespace tessarik::bench {
namespace {

void BM_Sha256Pieces(benchmark::State& state) {
  std::string data(16 << 20, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 2654435761u >> 24);
  constexpr size_t kPiece = 16 << 10;
  for (auto _ : state) {
    Sha256 hash;
    for (size_t at = 0; at < data.size(); at += kPiece) hash.Add(std::string_view(data).substr(at, kPiece));
    benchmark::DoNotOptimize(hash.HexDigest());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Sha256Pieces)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessarik::bench
