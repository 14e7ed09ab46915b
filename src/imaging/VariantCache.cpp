// The caches of resized and rotated masks, overlays and shadows.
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
  for (int k = 0; k <= kVariantSteps; ++k) {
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
  }
}

}  // namespace tessarik
