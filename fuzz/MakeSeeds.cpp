// Writes the seed corpus of every harness: small files of each kind, made by the program's own
// writers (and by the picture libraries it links for the formats it only reads).
//
//   fuzz_seeds OUTPUT_FOLDER   -> OUTPUT_FOLDER/<harness>/<seed>
#include <gif_lib.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>

#include "FuzzSupport.h"
#include "library/LibraryMgt.h"
#include "persistence/IniFile.h"
#include "persistence/ProjectFormat.h"
#include "ui/ProjectFiles.h"

using namespace tessarik;
namespace fs = std::filesystem;

namespace {

// main sets this folder from the command line before any seed is written; every seed lands in a
// subfolder of it named after its harness.
fs::path output;

// The harness folder is created first, so no folder needs to exist beforehand; a seed with the
// same harness and name overwrites the earlier one.
void Seed(const std::string& harness, const std::string& name, std::string_view bytes) {
  fs::create_directories(output / harness);
  fuzz::WriteBytes(output / harness / name, bytes);
}

// Reads a whole file as raw bytes; a file that cannot be opened stops the run through
// fuzz::Violated rather than yielding an empty seed.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fuzz::Violated(__FILE__, __LINE__, "cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A w x h picture of smooth colours, with an alpha ramp when asked.
Bitmap32 Smooth(int w, int h, bool alpha) {
  Bitmap32 picture(w, h);
  // Channels are cut to 8 bits, so wide pictures wrap: at x = 16 of the 17-wide JPEG picture red
  // is 40 * 16 = 640, stored as 128. Alpha stays at 105 or above for the widths of at most 6 that
  // ask for it.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      picture.At(x, y) = Pixel32{static_cast<uint8_t>(40 * x), static_cast<uint8_t>(60 * y), static_cast<uint8_t>(90 + x * y),
                                 static_cast<uint8_t>(alpha ? 255 - 30 * x : 255)};
  return picture;
}

// ---- Library files ----

void LibrarySeeds() {
  // List files with CR LF ends, a path holding a space, a last line with no line end, and an empty
  // file.
  Seed("library_list", "crlf", "/pictures/a.jpg\r\n/pictures/b b.jpg\r\n/pictures/c.bmp\r\n");
  Seed("library_list", "lf_no_last_end", "/p/one.jpg\n/p/two.jpeg");
  Seed("library_list", "empty", "");

  // Data files of zero, one and three tiles; tiles are numbered from 1, so the luminance vector
  // has n + 1 entries and slot 0 is left at 0.
  for (int n : {0, 1, 3}) {
    TileLibrary library;
    library.name = "Seed.lst";
    library.SizeArrays(n);
    std::vector<int> luminance(n + 1, 0);
    for (int t = 1; t <= n; ++t) {
      // The remainder keeps each luminance within 0..kMaxLuminance.
      luminance[t] = (t * 7919) % (kMaxLuminance + 1);
      for (int b = 0; b < kBlocks; ++b) {
        library.blocks[t].red[b] = static_cast<uint8_t>(t * 50 + b);
        // Green follows the tile's luminance, divided by 100 to fit a byte.
        library.blocks[t].green[b] = static_cast<uint8_t>(luminance[t] / 100);
        library.blocks[t].blue[b] = static_cast<uint8_t>(255 - b * 9);
      }
    }
    // The index is built from the luminances before formatting, so the data file carries it next
    // to the block means.
    BuildLumIndex(library, luminance);
    Seed("library_data", "tiles_" + std::to_string(n), FormatLibraryData(library));
  }
}

// ---- Store, project, language and user-dirs files ----

void TextSeeds() {
  // The store file in these folders is seeded once unchanged and once with a recent file, a
  // library, a window value and a language written into it.
  const Folders folders = fuzz::InstalledFolders("seeds");
  Seed("settings_store", "installed", ReadBytes(folders.StoreFile()));
  IniFile store = IniFile::Parse(ReadBytes(folders.StoreFile()));
  store.WriteString("Software\\Vandrel\\TessarikPro\\Files", "File_2", (folders.sources / "x.jpg").string());
  store.WriteString("Software\\Vandrel\\TessarikPro", "Library", "Holidays.lst");
  store.WriteString("Software\\Vandrel\\TessarikPro", "WinView", "10101");
  // The language value keeps its quotes and its leading space, so the seed carries a quoted value
  // with an inner space.
  store.WriteString("Software\\Vandrel\\TessarikPro", "Language", "\" Deutsch\"");
  Seed("settings_store", "used", store.Text());

  // The default project as the program first writes it, and one with other values and CR LF.
  const std::unique_ptr<fuzz::StartedProgram> started = fuzz::StartProgram(folders);
  if (!started) fuzz::Violated(__FILE__, __LINE__, "the program does not start");
  const fs::path project = folders.projects / kDefaultProjectName;
  Seed("project_file", "default", ReadBytes(project));
  ProjectValues values = CurrentProjectValues(*started->program);
  // Each value 1..kProjectValueCount moves by n % 3 - 1: value 1 by 0, value 2 by +1, value 3 by
  // -1, and so on, so two of every three values differ from the default.
  for (int n = 1; n <= kProjectValueCount; ++n) values[n] += n % 3 - 1;
  const fs::path other = fuzz::Scratch() / "other.tpr";
  if (!WriteProjectFile(other, values)) fuzz::Violated(__FILE__, __LINE__, "cannot write a project");
  std::string crlf;
  // Each LF becomes CR LF by putting a CR before it.
  for (char c : ReadBytes(other)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  // A comment line and an extra section with one key go before the written project.
  Seed("project_file", "other_crlf", "; made by hand\r\n[Other]\r\nVar1=3\r\n" + crlf);

  for (const char* language : {"English", "Deutsch"})
    Seed("language_file", language, ReadBytes(folders.languages / (std::string(language) + ".lan")));
  // This seed adds spaces around an equals sign and a %s placeholder to the two installed files
  // above.
  Seed("language_file", "small", "\xEF\xBB\xBF[interface]\n13=Start\n27 = Amount\n[messages]\n218=Fehler: %s\n");

  // One file has a comment line and $HOME-relative paths; the other has an absolute path with
  // escaped quotes and a CR LF end.
  Seed("user_dirs", "desktop",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  Seed("user_dirs", "absolute_escaped", "XDG_PICTURES_DIR=\"/srv/photos/\\\"best\\\"\"\r\n");
}

// ---- Pictures ----

std::string Encoded(const fs::path& path) { return ReadBytes(path); }

// Builds a 5 x 3 uncompressed BMP by hand, one per bit depth. Rows are padded to 4 bytes: 24 bits
// gives (120 + 31) / 32 * 4 = 16 bytes, 1 bit gives 4.
std::string Bmp(int bits, bool topDown, int colorsUsed = 0) {
  const int w = 5, h = 3;
  const int stride = (w * bits + 31) / 32 * 4;
  // Depths up to 8 carry a palette: colorsUsed entries when given, else 1 << bits. For 8 bits that
  // is 256, making the header 14 + 40 + 1024 = 1078 bytes.
  const int paletteEntries = bits <= 8 ? (colorsUsed != 0 ? colorsUsed : 1 << bits) : 0;
  // 16 and 32 bits use bit-field compression (3 below), with three 4-byte masks after the info
  // header: 5-6-5 for 16 bits, 8-8-8 for 32.
  const bool bitfields = bits == 16 || bits == 32;
  const int headerBytes = 14 + 40 + (bitfields ? 12 : 0) + 4 * paletteEntries;
  std::string b;
  auto le = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b += "BM";
  le(headerBytes + stride * h, 4);
  le(0, 4);
  le(headerBytes, 4);
  le(40, 4);
  le(w, 4);
  // A negative height marks a top-down picture; the cast keeps its two's-complement bits.
  le(static_cast<uint32_t>(topDown ? -h : h), 4);
  le(1, 2);
  le(bits, 2);
  le(bitfields ? 3 : 0, 4);
  le(stride * h, 4);
  // Horizontal and vertical resolution fields.
  le(2835, 4);
  le(2835, 4);
  // Zero colours used means a full palette for the depth, which matches paletteEntries when
  // colorsUsed is 0.
  le(colorsUsed, 4);
  le(0, 4);
  if (bits == 16) {
    le(0xF800, 4), le(0x07E0, 4), le(0x001F, 4);
  } else if (bits == 32) {
    le(0x00FF0000, 4), le(0x0000FF00, 4), le(0x000000FF, 4);
  }
  for (int i = 0; i < paletteEntries; ++i) le(0x00102030u * static_cast<uint32_t>(i + 1), 4);
  // Pixel bytes, row padding included, are i * 37 cut to a byte, so indices go past the three
  // entries of the short-palette seed.
  for (int i = 0; i < stride * h; ++i) b += static_cast<char>(i * 37);
  return b;
}

// A run-length compressed BMP (RLE8 for 8 bits, RLE4 for 4) of w x h with a 16-colour palette
// and the stream given.
std::string RleBmp(int bits, int w, int h, bool topDown, std::initializer_list<int> stream) {
  // All RLE seeds carry 16 palette entries, enough for every 4-bit index, so the header is 14 + 40
  // + 64 = 118 bytes.
  const int paletteEntries = 16;
  const int headerBytes = 14 + 40 + 4 * paletteEntries;
  std::string b;
  auto le = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b += "BM";
  // The file size and the image-size field both count one byte per value of the stream.
  le(static_cast<uint32_t>(headerBytes) + static_cast<uint32_t>(stream.size()), 4);
  le(0, 4);
  le(headerBytes, 4);
  le(40, 4);
  le(static_cast<uint32_t>(w), 4);
  le(static_cast<uint32_t>(topDown ? -h : h), 4);
  le(1, 2);
  le(static_cast<uint32_t>(bits), 2);
  // Compression 1 is RLE8, 2 is RLE4.
  le(bits == 8 ? 1 : 2, 4);
  le(static_cast<uint32_t>(stream.size()), 4);
  le(2835, 4);
  le(2835, 4);
  le(paletteEntries, 4);
  le(0, 4);
  for (int i = 0; i < paletteEntries; ++i) le(0x00F01050u + 0x000A1F03u * static_cast<uint32_t>(i), 4);
  for (int v : stream) b += static_cast<char>(v);
  return b;
}

// In rle8, {6, 1} fills row 0 of the 6-wide picture with index 1, {0, 0} ends the line, {0, 3, 2,
// 3, 4, 0} is three literal indices plus a pad byte, {0, 2, 3, 1} moves 3 right and 1 down, and
// {0, 1} ends the picture.
void RleSeeds(const std::string& harness) {
  // Valid: runs, an odd literal run with its pad byte, a delta, ends of line, the end of picture.
  Seed(harness, "rle8", RleBmp(8, 6, 4, false, {6, 1, 0, 0, 0, 3, 2, 3, 4, 0, 3, 5, 0, 0, 1, 7, 0, 2, 3, 1, 2, 9, 0, 1}));
  Seed(harness, "rle4", RleBmp(4, 7, 3, false, {7, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 2, 0xAB, 0, 0, 0, 2, 4, 0,
                                                3, 0xCD, 0, 1}));
  // Valid: top-down, the last row ending with the data; an end of picture at once.
  Seed(harness, "rle8_top_down_no_end", RleBmp(8, 3, 2, true, {3, 4, 0, 0, 0, 3, 1, 2, 3, 0}));
  // {0, 1} ends a 5 x 5 picture before any pixel is set.
  Seed(harness, "rle4_end_at_once", RleBmp(4, 5, 5, false, {0, 1}));
  // Damaged: a run past the row, a literal run cut short, a delta past the last row.
  Seed(harness, "rle8_run_past_the_row", RleBmp(8, 4, 2, false, {5, 1, 0, 1}));
  // A literal of 6 nibbles needs 3 bytes, but only 2 follow.
  Seed(harness, "rle4_literal_cut_short", RleBmp(4, 6, 2, false, {0, 6, 0x12, 0x34}));
  // The delta {0, 2, 1, 2} moves 2 rows down in a picture of 2 rows.
  Seed(harness, "rle8_delta_past_the_end", RleBmp(8, 4, 2, false, {0, 2, 1, 2, 0, 1}));
}

// giflib output callback: appends to the std::string handed to EGifOpen as user data and reports
// every byte as written.
int WriteToString(GifFileType* gif, const GifByteType* bytes, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  return length;
}

// A GIF of a w x h frame at (left, top) on a screenW x screenH screen, colour index (x + y) % 4,
// index 3 transparent when asked.
std::string Gif(int screenW, int screenH, int left, int top, int w, int h, bool interlaced, bool transparent,
                bool localMap) {
  std::string bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, WriteToString, &error);
  GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  // GIF89 is needed for the graphics control extension written below.
  EGifSetGifVersion(gif, true);
  // The colour map goes either global here or local in the image descriptor, never both.
  EGifPutScreenDesc(gif, screenW, screenH, 8, 0, localMap ? nullptr : map);
  if (transparent) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.TransparentColor = 3;
    GifByteType extension[4];
    // EGifGCBToExtension packs the block into the 4 bytes of a graphics control extension and
    // returns their count.
    const size_t length = EGifGCBToExtension(&gcb, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
  }
  EGifPutImageDesc(gif, left, top, w, h, interlaced, localMap ? map : nullptr);
  GifFreeMapObject(map);
  std::vector<GifPixelType> line(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    // Index (x + y) % 4 gives diagonal stripes of the four colours; with transparency, index 3 is
    // see-through.
    for (int x = 0; x < w; ++x) line[static_cast<size_t>(x)] = static_cast<GifPixelType>((x + y) % 4);
    EGifPutLine(gif, line.data(), w);
  }
  EGifCloseFile(gif, &error);
  return bytes;
}

// libtiff writes to a path here, so the picture goes through a scratch file and is read back as
// bytes. Two rows per strip on 3 rows gives a strip of 2 rows and one of 1.
std::string Tiff(bool alpha) {
  const fs::path path = fuzz::Scratch() / "seed.tif";
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  const int w = 4, h = 3, samples = alpha ? 4 : 3;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
  if (alpha) {
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  std::vector<uint8_t> row(static_cast<size_t>(w * samples));
  for (int y = 0; y < h; ++y) {
    // Values wrap at 8 bits: in the 16-sample RGBA row, i = 15 on row 0 gives 300, stored as 44.
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(y * 70 + i * 20);
    TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
  }
  TIFFClose(tif);
  return ReadBytes(path);
}

std::string Webp(bool lossless) {
  // Only lossless seeds carry the alpha ramp. The stride is 6 pixels of 4 bytes, and the lossy
  // encoder uses quality 80.
  const Bitmap32 picture = Smooth(6, 4, lossless);
  uint8_t* encoded = nullptr;
  const auto* pixels = reinterpret_cast<const uint8_t*>(picture.Data());
  const size_t size = lossless ? WebPEncodeLosslessBGRA(pixels, 6, 4, 6 * 4, &encoded)
                               : WebPEncodeBGRA(pixels, 6, 4, 6 * 4, 80, &encoded);
  std::string bytes(reinterpret_cast<const char*>(encoded), size);
  // The encoder's buffer is copied into the string before WebPFree releases it.
  WebPFree(encoded);
  return bytes;
}

void PictureSeeds() {
  const fs::path scratch = fuzz::Scratch();
  const Bitmap32 small = Smooth(5, 3, false);
  // Files from the program's own writers go through scratch files and are read back as seeds
  // below.
  if (!WriteBmp(scratch / "seed.bmp", small, 96)) fuzz::Violated(__FILE__, __LINE__, "cannot write a BMP");
  if (!WriteJpeg(scratch / "seed.jpg", Smooth(17, 9, false), 80, 72)) fuzz::Violated(__FILE__, __LINE__, "cannot write a JPEG");
  if (!WritePng(scratch / "seed.png", Smooth(4, 3, true))) fuzz::Violated(__FILE__, __LINE__, "cannot write a PNG");

  Seed("bmp", "written_24", Encoded(scratch / "seed.bmp"));
  for (int bits : {1, 4, 8, 16, 24, 32}) Seed("bmp", "bits_" + std::to_string(bits), Bmp(bits, false));
  // A top-down 8-bit BMP whose palette has only the three entries given in the colours-used field.
  Seed("bmp", "top_down_8_three_colours", Bmp(8, true, 3));
  RleSeeds("bmp");

  Seed("gif", "plain", Gif(5, 4, 0, 0, 5, 4, false, false, false));
  Seed("gif", "interlaced_transparent", Gif(6, 9, 0, 0, 6, 9, true, true, false));
  Seed("gif", "offset_frame_local_map", Gif(8, 8, 2, 3, 4, 3, false, false, true));

  // The picture harness gets one seed per format, so its format sniffing sees each kind.
  Seed("picture", "bmp", Encoded(scratch / "seed.bmp"));
  Seed("picture", "bmp_rle8", RleBmp(8, 6, 2, false, {6, 1, 0, 0, 0, 3, 2, 3, 4, 0, 3, 5, 0, 1}));
  Seed("picture", "jpeg", Encoded(scratch / "seed.jpg"));
  Seed("picture", "png_alpha", Encoded(scratch / "seed.png"));
  Seed("picture", "gif", Gif(5, 4, 0, 0, 5, 4, true, true, false));
  Seed("picture", "tiff_rgb", Tiff(false));
  Seed("picture", "tiff_rgba", Tiff(true));
  Seed("picture", "webp_lossless", Webp(true));
  Seed("picture", "webp_lossy", Webp(false));
}

}  // namespace

int main(int argc, char** argv) {
  // Exits with 2 unless exactly one folder is given.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  output = argv[1];
  LibrarySeeds();
  // This must run before the INI loop below, which copies the settings, project and language seeds
  // written here and prefixes each with its harness name so that same-named seeds stay apart.
  TextSeeds();
  PictureSeeds();
  // The INI document's seeds are the three kinds of INI file.
  for (const char* harness : {"settings_store", "project_file", "language_file"})
    for (const fs::directory_entry& seed : fs::directory_iterator(output / harness))
      Seed("ini_document", std::string(harness) + "_" + seed.path().filename().string(), ReadBytes(seed.path()));
  return 0;
}
