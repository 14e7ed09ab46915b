// The caches of resized and rotated masks, overlays and shadows.
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Arith.h"
#include "imaging/Functions32.h"

namespace tessarik {

float VariantScale(const VariantSettings& settings, int scaleStep) {
  if (!settings.resize) return 1.0f;
  return ((settings.smallestPercent - 100) / static_cast<float>(kVariantSteps) * scaleStep + 100.0f) / 100.0f;
}

double VariantAngle(const VariantSettings& settings, int rotationStep) {
  if (!settings.rotate) return 0.0;
  return static_cast<double>(settings.endAngle - settings.startAngle) * rotationStep / kVariantSteps +
         settings.startAngle;
}

void BuildVariantCache(const Bitmap32& source, VariantCache& cache, VariantKind kind,
                       const VariantSettings& settings) {
  const Pixel32 fill = kind == VariantKind::Overlay ? Pixel32{0, 0, 0, 0} : Pixel32{255, 255, 255, 0};
  const int w = source.Width();
  const int h = source.Height();
  // The rotation depends only on the rotation step: turn once per step, then scale per entry.
  // Rotation steps are independent and write disjoint entries, so they are shared among threads;
  // every entry comes out the same as built in order.
  auto buildRotationStep = [&](int k) {
    Bitmap32 turned;
    RotateInFrame(turned, source, fill, VariantAngle(settings, k), settings.filter);
    for (int i = 0; i <= kVariantSteps; ++i) {
      const float scale = VariantScale(settings, i);
      const int cw = Round(static_cast<double>(w) * scale);
      const int ch = Round(static_cast<double>(h) * scale);
      Bitmap32& entry = cache[i][k];
      if (cw == w && ch == h) {
        entry = turned;
        continue;
      }
      const Bitmap32 copy = Resized(turned, cw, ch, settings.filter);
      entry.SetSize(w, h, fill);
      CopyRect(entry, Round((w - cw) / 2.0), Round((h - ch) / 2.0), copy);
    }
  };
  const int steps = kVariantSteps + 1;
  const int workers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
  std::atomic<int> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto work = [&] {
    for (int k = next++; k < steps; k = next++) {
      try {
        buildRotationStep(k);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failureLock);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (int t = 1; t < workers; ++t) helpers.emplace_back(work);
    work();
  }
  if (failure) std::rethrow_exception(failure);  // out of memory in a helper: as if built in order
}

}  // namespace tessarik
