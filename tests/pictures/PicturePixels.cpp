// Reads a picture with the program's own reader and prints what it decoded, for tests that compare
// it with other readers:
//
//   tessarik_picture_pixels FILE  ->  "WIDTH HEIGHT ALPHA\n" (ALPHA 1 when the picture has
//                                     transparency, else 0), then the pixels as R, G, B, A bytes,
//                                     top row first
//
// A picture that cannot be read gives its message on stderr and exit status 1.
#include <cstdio>

#include "imaging/PictureIO.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  auto read = tessarik::ReadPicture(argv[1]);
  if (!read) {
    std::fprintf(stderr, "%s\n", read.error().Describe().c_str());
    return 1;
  }
  const tessarik::Bitmap32& picture = read->picture;
  std::printf("%d %d %d\n", picture.Width(), picture.Height(), read->hasAlpha ? 1 : 0);
  for (int y = 0; y < picture.Height(); ++y) {
    const tessarik::Pixel32* row = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x) {
      const unsigned char rgba[4] = {row[x].r, row[x].g, row[x].b, row[x].a};
      std::fwrite(rgba, 1, 4, stdout);
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
