#include "persistence/StarterAssets.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <vector>

#include "core/Format.h"
#include "core/Arith.h"
#include "core/FolderListing.h"
#include "imaging/PictureIO.h"
#include "imaging/Artwork.h"
#include "imaging/ValueNoise.h"

namespace tessarik {

namespace fs = std::filesystem;

namespace {

constexpr int kMaskSize = 256;
constexpr int kTextureSize = 512;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Smoothstep(float edge0, float edge1, float v) {
  const float t = Clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}
float Length(float x, float y) { return std::sqrt(x * x + y * y); }
uint8_t Channel(float v) { return static_cast<uint8_t>(std::clamp(Round(v), 0, 255)); }

// ---- Noise -------------------------------------------------------------------------------------
//
// The starter pictures' own lattice hash with the plain fade (imaging/ValueNoise.h); they tile, so
// their octaves wrap with the picture.

constexpr ValueNoise kNoise({0x9E3779B1u, 0x85EBCA77u, 0xC2B2AE3Du, 15, 0x2C1B3C6Du, 12, 0x297A2D39u, 15},
                            NoiseFade::Cubic);

// ---- Masks -------------------------------------------------------------------------------------
//
// Each mask is a signed distance d (negative inside the shape, in pixels) turned into grey: black
// inside, white outside, with a soft edge kSoftEdge pixels wide so that cells reduced to a few
// dozen pixels still have a smooth rim.

constexpr float kSoftEdge = 8;

template <typename Distance>
Bitmap32 DrawMask(const Distance& distance) {
  Bitmap32 picture(kMaskSize, kMaskSize);
  for (int y = 0; y < kMaskSize; ++y) {
    for (int x = 0; x < kMaskSize; ++x) {
      const float px = x + 0.5f - kMaskSize / 2.0f, py = y + 0.5f - kMaskSize / 2.0f;
      const uint8_t v = Channel(255 * Smoothstep(-kSoftEdge / 2, kSoftEdge / 2, distance(px, py)));
      picture.At(x, y) = Pixel32{v, v, v, 255};
    }
  }
  return picture;
}

Bitmap32 DrawRoundedSquare() {
  constexpr float kHalf = 108, kCorner = 38;
  return DrawMask([](float x, float y) {
    const float qx = std::abs(x) - kHalf + kCorner, qy = std::abs(y) - kHalf + kCorner;
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - kCorner;
  });
}

// Flat top and bottom: the inner radius is the distance to the top edge.
Bitmap32 DrawHexagon() {
  constexpr float kInner = 104;
  constexpr float kx = -0.866025404f, ky = 0.5f, kz = 0.577350269f;
  return DrawMask([](float x, float y) {
    float px = std::abs(x), py = std::abs(y);
    const float along = 2 * std::min(kx * px + ky * py, 0.0f);
    px -= along * kx;
    py -= along * ky;
    px -= std::clamp(px, -kz * kInner, kz * kInner);
    py -= kInner;
    return Length(px, py) * (py < 0 ? -1.0f : 1.0f);
  });
}

// Two round lobes and a point, in units of kScale pixels with the point at the bottom.
Bitmap32 DrawHeart() {
  constexpr float kScale = 196, kTipY = 108;
  return DrawMask([](float x, float y) {
    const float px = std::abs(x) / kScale, py = (kTipY - y) / kScale;  // y up from the tip
    float d;
    if (px + py > 1) {
      d = Length(px - 0.25f, py - 0.75f) - std::sqrt(2.0f) / 4;
    } else {
      const float m = 0.5f * std::max(px + py, 0.0f);
      d = std::sqrt(std::min((px * px + (py - 1) * (py - 1)), (px - m) * (px - m) + (py - m) * (py - m))) *
          (px - py < 0 ? -1.0f : 1.0f);
    }
    return d * kScale;
  });
}

// ---- Overlays ----------------------------------------------------------------------------------
//
// A border band: d is the distance from the picture's nearest edge, and the band's height profile
// h(d) is lit as a surface from the upper left. The nearest edge gives the direction in which d
// grows, so the four sides meet in mitred corners.

struct Rgb {
  float r, g, b;
};

// The light's direction (towards the light, x right, y down, z out of the picture), normalised.
constexpr float kLightX = -0.55f, kLightY = -0.55f, kLightZ = 0.63f;

// Diffuse light on a band whose height rises by `slope` per pixel inwards, at a pixel whose
// inward direction is (ix, iy): 0 (facing away) .. 1.
float Lit(float slope, float ix, float iy) {
  const float nx = -slope * ix, ny = -slope * iy, nz = 1;
  return Clamp01((nx * kLightX + ny * kLightY + nz * kLightZ) / Length(Length(nx, ny), nz));
}

// (d, inward x, inward y) of a pixel centre.
struct EdgeDistance {
  float d, ix, iy;
};
EdgeDistance NearestEdge(float x, float y, int size) {
  const float left = x, top = y, right = size - x, bottom = size - y;
  EdgeDistance e{left, 1, 0};
  if (top < e.d) e = {top, 0, 1};
  if (right < e.d) e = {right, -1, 0};
  if (bottom < e.d) e = {bottom, 0, -1};
  return e;
}

// Draws a band kBand pixels wide: `shade(d, ix, iy)` gives the colour at distance d. The band is
// opaque, fading to transparent over the pixel at its inner edge; the inside stays transparent
// white.
template <typename Shade>
Bitmap32 DrawBand(float band, const Shade& shade) {
  constexpr int kSamples = 4;  // per axis, so that the mitre lines and rings stay smooth
  Bitmap32 picture(kMaskSize, kMaskSize, Pixel32{255, 255, 255, 0});
  for (int y = 0; y < kMaskSize; ++y) {
    for (int x = 0; x < kMaskSize; ++x) {
      if (std::min({x, y, kMaskSize - 1 - x, kMaskSize - 1 - y}) > band + 1) continue;
      Rgb sum{0, 0, 0};
      float cover = 0;
      for (int j = 0; j < kSamples; ++j) {
        for (int i = 0; i < kSamples; ++i) {
          const EdgeDistance e = NearestEdge(x + (i + 0.5f) / kSamples, y + (j + 0.5f) / kSamples, kMaskSize);
          if (e.d >= band) continue;
          const Rgb c = shade(e.d, e.ix, e.iy);
          sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
          cover += 1;
        }
      }
      if (cover == 0) continue;
      const float a = cover / (kSamples * kSamples);
      // Colour over white where the band covers part of the pixel, as a PNG reader flattens it.
      picture.At(x, y) = Pixel32{Channel(sum.b / cover), Channel(sum.g / cover), Channel(sum.r / cover), Channel(255 * a)};
    }
  }
  return picture;
}

// A gilt frame: an outer step, a round moulding, a cove, a small bead and a dark inner lip.
Bitmap32 DrawFrame() {
  constexpr float kBand = 24;
  struct Profile {
    float h, slope;
  };
  // Height and its slope (per pixel inwards) at distance d from the outer edge.
  const auto profile = [](float d) -> Profile {
    constexpr float kPi = 3.14159265f;
    if (d < 2.5f) return {0.2f, 0};
    if (d < 15) {  // the moulding: a half round
      const float t = (d - 2.5f) / 12.5f;
      return {0.2f + std::sin(t * kPi), std::cos(t * kPi) * kPi / 12.5f};
    }
    if (d < 18) {  // the cove: a hollow
      const float t = (d - 15) / 3;
      return {0.2f - 0.35f * std::sin(t * kPi), -0.35f * std::cos(t * kPi) * kPi / 3};
    }
    if (d < 21.5f) {  // the bead
      const float t = (d - 18) / 3.5f;
      return {0.2f + 0.45f * std::sin(t * kPi), 0.45f * std::cos(t * kPi) * kPi / 3.5f};
    }
    return {0.0f, -0.3f};  // the lip, falling towards the picture
  };
  return DrawBand(kBand, [&](float d, float ix, float iy) {
    const Profile p = profile(d);
    const float light = Lit(p.slope * 6, ix, iy);
    const Rgb dark{92, 60, 22}, gold{214, 168, 76}, shine{255, 238, 186};
    Rgb c{dark.r + (gold.r - dark.r) * light, dark.g + (gold.g - dark.g) * light, dark.b + (gold.b - dark.b) * light};
    const float highlight = std::pow(light, 12.0f) * 0.8f;
    c = {c.r + (shine.r - c.r) * highlight, c.g + (shine.g - c.g) * highlight, c.b + (shine.b - c.b) * highlight};
    // Worn gilding: a faint grain along the frame, and dark edges where the parts meet.
    const float grain = 0.94f + 0.06f * kNoise.HashUnit(static_cast<int>(d * 4), static_cast<int>(ix * 3 + iy * 7), 17);
    const float seam = (d < 1 || (d > 21.5f && d < kBand)) ? 0.55f : 1.0f;
    const float k = grain * seam * (0.75f + 0.25f * p.h);
    return Rgb{c.r * k, c.g * k, c.b * k};
  });
}

// A bevel: the border rises evenly towards the inside, so the upper and left sides catch the
// light and the lower and right sides lie in shade; a thin dark line outlines the tile.
Bitmap32 DrawBevel() {
  constexpr float kBand = 14;
  return DrawBand(kBand, [](float d, float ix, float iy) {
    if (d < 1) return Rgb{70, 70, 74};
    const float light = Lit(0.9f, ix, iy);
    // Brighter towards the outside of the lit sides, darker towards the inside of the shaded ones.
    const float across = (d - 1) / (kBand - 1);
    const float v = 95 + 150 * light - 12 * across;
    return Rgb{v, v, v + 4};
  });
}

// ---- Textures ----------------------------------------------------------------------------------

// Rag paper: a warm white with soft clouding, a fine tooth and scattered fibres.
Bitmap32 DrawPaper() {
  constexpr int n = kTextureSize;
  std::vector<float> tone(size_t(n) * n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float cloud = kNoise.PictureOctaves(x + 0.5f, y + 0.5f, 41, n, 128, 4) - 0.5f;
      const float tooth = kNoise.PictureOctaves(x + 0.5f, y + 0.5f, 53, n, 4, 2) - 0.5f;
      const float speck = kNoise.HashUnit(x, y, 61) - 0.5f;
      tone[size_t(y) * n + x] = 0.07f * cloud + 0.045f * tooth + 0.015f * speck;
    }
  }
  // Fibres: short bent strokes, a little lighter or darker than the sheet, wrapped at the edges.
  constexpr int kFibres = 700;
  for (int f = 0; f < kFibres; ++f) {
    const float x0 = kNoise.HashUnit(f, 1, 71) * n, y0 = kNoise.HashUnit(f, 2, 71) * n;
    const float angle = kNoise.HashUnit(f, 3, 71) * 6.2831853f;
    const float length = 10 + 34 * kNoise.HashUnit(f, 4, 71);
    const float bend = (kNoise.HashUnit(f, 5, 71) - 0.5f) * 0.06f;
    const float strength = (kNoise.HashUnit(f, 6, 71) < 0.6f ? -1.0f : 1.0f) * (0.03f + 0.04f * kNoise.HashUnit(f, 7, 71));
    float x = x0, y = y0, a = angle;
    for (float s = 0; s < length; s += 0.5f) {
      const int px = Wrap(static_cast<int>(std::floor(x)), n), py = Wrap(static_cast<int>(std::floor(y)), n);
      const float fade = std::sin(3.14159265f * s / length);
      tone[size_t(py) * n + px] += strength * fade * 0.5f;
      x += 0.5f * std::cos(a);
      y += 0.5f * std::sin(a);
      a += bend;
    }
  }
  Bitmap32 picture(n, n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float k = 1 + tone[size_t(y) * n + x];
      picture.At(x, y) = Pixel32{Channel(226 * k), Channel(240 * k), Channel(247 * k), 255};
    }
  }
  return picture;
}

// Brushed steel: every row carries its own streak, brighter or darker, that changes slowly along
// the row; neighbouring rows are blended a little so that the grain has some width; a broad,
// faint sheen runs across. Everything repeats with the picture.
Bitmap32 DrawBrushedMetal() {
  constexpr int n = kTextureSize;
  std::vector<float> grain(size_t(n) * n);
  for (int y = 0; y < n; ++y) {
    const float rowLevel = kNoise.HashUnit(y, 0, 83) - 0.5f;
    const float rowScale = 8.0f + 24 * kNoise.HashUnit(y, 1, 83);  // lattice cells along the row: 8..32
    const int period = static_cast<int>(rowScale);
    for (int x = 0; x < n; ++x) {
      const float along = kNoise((x + 0.5f) * period / n, static_cast<float>(y), 89, period, 0) - 0.5f;
      grain[size_t(y) * n + x] = 0.6f * rowLevel + 0.8f * along * (0.5f + kNoise.HashUnit(y, 2, 83));
    }
  }
  Bitmap32 picture(n, n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const auto g = [&](int row) { return grain[size_t(Wrap(row, n)) * n + x]; };
      const float streak = 0.5f * g(y) + 0.25f * (g(y - 1) + g(y + 1));
      const float sheen = kNoise.PictureOctaves(x + 0.5f, y * 4 + 0.5f, 97, n, 256, 2) - 0.5f;
      const float v = 200 * (1 + 0.085f * streak + 0.06f * sheen);
      picture.At(x, y) = Pixel32{Channel(v * 1.03f), Channel(v * 1.005f), Channel(v * 0.98f), 255};
    }
  }
  return picture;
}

// ---- The table ---------------------------------------------------------------------------------

struct Starter {
  const char* file;
  Bitmap32 (*draw)();
};

Bitmap32 DrawCircle() { return *LoadArtworkPicture("aMask"); }
Bitmap32 DrawCanvas() { return *LoadArtworkPicture("tMask"); }

constexpr std::array<Starter, 6> kMasks{{{"a_Circle.jpg", DrawCircle},
                                         {"a_Rounded square.jpg", DrawRoundedSquare},
                                         {"a_Hexagon.jpg", DrawHexagon},
                                         {"a_Heart.jpg", DrawHeart},
                                         {"o32_Frame.png", DrawFrame},
                                         {"o32_Bevel.png", DrawBevel}}};
constexpr std::array<Starter, 3> kTextures{{{"t_Canvas.jpg", DrawCanvas},
                                            {"t_Paper.jpg", DrawPaper},
                                            {"t_Brushed metal.jpg", DrawBrushedMetal}}};

}  // namespace

std::vector<std::string> StarterMaskFiles() {
  std::vector<std::string> files;
  for (const Starter& s : kMasks) files.emplace_back(s.file);
  return files;
}

std::vector<std::string> StarterTextureFiles() {
  std::vector<std::string> files;
  for (const Starter& s : kTextures) files.emplace_back(s.file);
  return files;
}

Result<Bitmap32> DrawStarterPicture(const std::string& file) {
  for (const auto* table : {kMasks.data(), kTextures.data()}) {
    const size_t count = table == kMasks.data() ? kMasks.size() : kTextures.size();
    for (size_t i = 0; i < count; ++i)
      if (file == table[i].file) return table[i].draw();
  }
  return Error{"There is no starter picture named \"" + file + "\"", ""};
}

Status WriteStarterFile(const std::string& file, const fs::path& folder) {
  constexpr int kJpegQuality = 90;
  constexpr int kDotsPerInch = 96;
  Result<Bitmap32> picture = DrawStarterPicture(file);
  if (!picture) return picture.error();
  std::error_code error;
  fs::create_directories(folder, error);
  const fs::path path = folder / file;
  if (Lower(path.extension().string()) == ".png") return WritePng(path, *picture);
  return WriteJpeg(path, *picture, kJpegQuality, kDotsPerInch);
}

bool FolderHoldsMask(const fs::path& folder) {
  const auto is = [](const std::string& name, const char* prefix, const char* extension) {
    return name.starts_with(prefix) && name.ends_with(extension);
  };
  for (const std::string& file : FileNamesWithExtension(folder, {".png", ".bmp", ".jpg"})) {
    const std::string name = Lower(file);
    if (is(name, "o32_", ".png") || is(name, "o32_", ".bmp") || is(name, "a_", ".jpg") || is(name, "b_", ".jpg")) return true;
  }
  return false;
}

bool FolderHoldsTexture(const fs::path& folder) { return !FileNamesWithExtension(folder, {".jpg"}).empty(); }

}  // namespace tessarik
