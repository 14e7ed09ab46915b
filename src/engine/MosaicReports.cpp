/*
 * Builds the reports of a finished grid mosaic from the run's tile plan and library.
 * WriteMosaicReports counts tile use once with CountTileUse and passes the same counts to both
 * report groups. The stone data (a used-tiles table, a catalogue sheet and a numbered layout plan)
 * are collected in a FileSet and only land on disk when it commits. The mosaic CSV is written
 * alone and atomically. Before any CSV is replaced, FileLocked checks record locks, flock locks
 * and other processes' open descriptors under /proc.
 */
#include "engine/MosaicReports.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "core/Arith.h"
#include "core/AtomicFile.h"
#include "core/FileSet.h"
#include "core/Format.h"
#include "imaging/Drawing.h"
#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"

namespace tessarik {

namespace fs = std::filesystem;

namespace {

constexpr int kTxtWritingReports = 227;
constexpr int kDotsPerInch = 300;
constexpr int kReportJpegQuality = 92;

constexpr Color kRed = MakeColor(255, 0, 0);
constexpr Color kBlue = MakeColor(0, 0, 255);
constexpr Color kSilver = MakeColor(192, 192, 192);
constexpr Color kGrey = MakeColor(128, 128, 128);
// The catalogue's hatching: light enough that captions stay easy to read.
constexpr Color kHatching = MakeColor(224, 224, 224);

// Keeps only the last path component, so the reports show "tile.jpg" rather than the full path.
std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

// The first `count` characters (code points) of a UTF-8 text and the rest.
std::pair<std::string, std::string> SplitCharacters(const std::string& text, int count) {
  // The index advances one lead byte, then skips every continuation byte (10xxxxxx), so a two-byte
  // "é" counts as one character; a count larger than the text simply takes it all.
  size_t i = 0;
  for (int k = 0; k < count && i < text.size(); ++k) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return {text.substr(0, i), text.substr(i)};
}

// Counts the bytes that are not continuation bytes, which for valid UTF-8 is the number of code
// points.
int CharacterCount(const std::string& text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(),
                                        [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A filled rectangle (x1, y1) .. (x2 - 1, y2 - 1) with a pen outline along its border, as a
// canvas draws Rectangle(x1, y1, x2, y2).
void DrawRectangle(Bitmap32& picture, int x1, int y1, int x2, int y2, Color fill, Color pen, int penWidth) {
  // The fill is clipped to the picture on both axes; the outline passes through the inclusive
  // corners and closes back at (x1, y1).
  const Pixel32 inside = ColorToPixel(fill);
  for (int y = std::max(y1, 0); y < std::min(y2, picture.Height()); ++y) {
    Pixel32* row = picture.Row(y);
    for (int x = std::max(x1, 0); x < std::min(x2, picture.Width()); ++x) row[x] = inside;
  }
  const Pixel32 border = ColorToPixel(pen);
  const PointI outline[] = {{x1, y1}, {x2 - 1, y1}, {x2 - 1, y2 - 1}, {x1, y2 - 1}, {x1, y1}};
  DrawPolyline(picture, outline, border, penWidth);
}

// The mean colour of tile t's nine blocks, each channel Round(sum / 9), as HSL.
Hsl TileColour(const TileLibrary& library, int t) {
  const BlockSignature& b = library.blocks[static_cast<size_t>(t)];
  int r = 0, g = 0, bl = 0;
  for (int k = 0; k < kBlocks; ++k) {
    r += b.red[k];
    g += b.green[k];
    bl += b.blue[k];
  }
  return RgbToHsl(Round(r / 9.0), Round(g / 9.0), Round(bl / 9.0));
}

// Whether another process has the file (device `dev`, inode `ino`) open for writing. Only the
// processes whose /proc entries this user may read are seen: this user's own, which are the ones
// that edit this user's reports.
bool OpenForWritingElsewhere(dev_t dev, ino_t ino) {
  std::error_code error;
  const std::string self = std::to_string(getpid());
  // An unreadable /proc or fd directory ends its loop through the error code, so processes this
  // user cannot inspect count as not writing.
  for (fs::directory_iterator process("/proc", error), end; !error && process != end; process.increment(error)) {
    const std::string pid = process->path().filename().string();
    // Only numeric entries are processes; this process is skipped, since it holds the file open
    // itself while probing.
    if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](unsigned char ch) { return ch >= '0' && ch <= '9'; }) || pid == self) continue;
    std::error_code inner;
    for (fs::directory_iterator fd(process->path() / "fd", inner), fdEnd; !inner && fd != fdEnd; fd.increment(inner)) {
      struct stat target{};
      // stat follows the fd link to its target, so device and inode identify the same file
      // whatever path the other process used.
      if (stat(fd->path().c_str(), &target) != 0 || target.st_dev != dev || target.st_ino != ino) continue;
      std::ifstream info(process->path() / "fdinfo" / fd->path().filename());
      std::string key;
      while (info >> key) {
        if (key != "flags:") continue;
        std::string octal;
        info >> octal;
        // The fdinfo flags field is octal; any access mode other than read-only (write or
        // read-write) means the file is being written. Only the first flags line of an fd is read.
        const long flags = std::strtol(octal.c_str(), nullptr, 8);
        if ((flags & O_ACCMODE) != O_RDONLY) return true;
        break;
      }
    }
  }
  return false;
}

}  // namespace

std::vector<int> CountTileUse(std::span<const int> chosenTile, int positions, int tileCount) {
  // Entry 0 gathers the positions whose tile is 0; tiles outside 0..tileCount are not counted, and
  // the loop also stops at the end of the span.
  std::vector<int> use(static_cast<size_t>(tileCount) + 1, 0);
  for (int i = 1; i <= positions && i < static_cast<int>(chosenTile.size()); ++i) {
    const int t = chosenTile[static_cast<size_t>(i)];
    if (t >= 0 && t <= tileCount) ++use[static_cast<size_t>(t)];
  }
  return use;
}

std::string TileUseCsv(const std::vector<int>& use, const std::vector<std::string>& tilePaths, int cols, int rows,
                       bool usedOnly) {
  std::string csv = "Tile ID,Used,File name\r\n";
  // unique and maxUse run over every tile, even the lines that usedOnly leaves out, so both CSV
  // files get the same summary.
  int unique = 0, maxUse = 0;
  for (size_t t = 1; t < use.size(); ++t) {
    if (use[t] > 0) ++unique;
    maxUse = std::max(maxUse, use[t]);
    if (usedOnly && use[t] < 1) continue;
    const std::string name = t < tilePaths.size() ? FileNameOf(tilePaths[t]) : std::string();
    // A line reads like "7,3 x,stone.jpg"; a tile without a path gets an empty name.
    csv += Format("%d,%d x,%s\r\n", static_cast<int>(t), use[t], name.c_str());
  }
  const int cells = cols * rows;
  csv += "Summary:\r\n";
  csv += Format("Mosaic size (HxV): %d x %d\r\n", cols, rows);
  csv += Format("Number of tiles: %d\r\n", cells);
  csv += Format("Number of unique tiles: %d\r\n", unique);
  // The percent sign is appended outside Format so it is not read as a directive; for example 30
  // uses of 600 cells gives "30 (5%)". An empty grid gives 0.
  csv += Format("Maximum number of a tile: %d (%d", maxUse, cells > 0 ? Round(maxUse * 100.0 / cells) : 0) + "%)\r\n";
  return csv;
}

bool FileLocked(const fs::path& path) {
  struct stat status{};
  // lstat does not follow links; a missing path is not locked.
  if (lstat(path.c_str(), &status) != 0) return false;  // no file: nothing to take over
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  // A file this user cannot open for reading and writing, such as a read-only one, cannot be
  // replaced either, so it counts as locked.
  if (fd < 0) return true;
  bool locked = false;
  struct flock probe{};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  // F_GETLK reports a conflicting POSIX record lock held by another process; a non-blocking flock
  // catches BSD-style locks that F_GETLK does not see.
  if (fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) locked = true;
  if (!locked && flock(fd, LOCK_EX | LOCK_NB) != 0) locked = true;
  struct stat opened{};
  // The device and inode come from the opened descriptor; when fstat fails, only the two lock
  // checks decide.
  const bool known = fstat(fd, &opened) == 0;
  close(fd);  // also releases the flock taken above
  return locked || (known && OpenForWritingElsewhere(opened.st_dev, opened.st_ino));
}

Bitmap32 DrawTileCatalogue(TextPainter& text, const std::string& listFileName, const std::vector<int>& use,
                           const std::vector<std::string>& tilePaths,
                           const std::function<bool(int, Bitmap32&)>& loadTile) {
  // A4 landscape at 300 dpi: Round(300 × 29.7 / 2.54) = 3508 by Round(300 × 21 / 2.54) = 2480
  // pixels.
  const int width = Round(kDotsPerInch * 29.7 / 2.54), height = Round(kDotsPerInch * 21 / 2.54);
  Bitmap32 sheet(width, height);
  sheet.Fill(ColorToPixel(kWhite));
  // Diagonal cross hatching in 8-pixel steps.
  const Pixel32 hatch = ColorToPixel(kHatching);
  for (int y = 0; y < height; ++y) {
    Pixel32* row = sheet.Row(y);
    for (int x = 0; x < width; ++x) {
      // Adding 8 × height keeps x - y non-negative (y < height), so % never yields a negative
      // remainder and the second diagonal stays continuous.
      if ((x + y) % 8 == 0 || (x - y + 8 * height) % 8 == 0) row[x] = hatch;
    }
  }
  const int tileCount = static_cast<int>(use.size()) - 1;
  // Drops the last four characters (an extension such as ".txt"); names of four characters or
  // fewer give an empty library name.
  const std::string library = listFileName.size() > 4 ? listFileName.substr(0, listFileName.size() - 4) : "";
  text.Draw(sheet, 100, 60, Format("Library: %s  (%d tiles)", library.c_str(), tileCount), 28, kBlack);

  // maxUse is only divided by for tiles used at least once, so it is at least 1 there.
  const int maxUse = use.size() > 1 ? *std::max_element(use.begin() + 1, use.end()) : 0;
  int k = 1;
  for (int r = 1; r <= 6; ++r) {
    for (int c = 1; c <= 12 && k <= tileCount; ++c, ++k) {
      // Pitch 284 × 380: the last column starts at 11 × 284 + 84 = 3208 and ends at 3432, and the
      // last row's bar ends at 2088 + 325 = 2413, inside the 3508 × 2480 sheet.
      const int x = (c - 1) * 284 + 84, y = (r - 1) * 380 + 188;
      Bitmap32 tile;
      if (loadTile(k, tile) && tile.Width() > 0 && tile.Height() > 0) {
        ResizeInto(sheet, x, y, 224, 224, tile, Resampler::Triangle);
      } else {
        // A picture that cannot be read keeps an empty framed place, so the numbering stays clear.
        DrawRectangle(sheet, x, y, x + 224, y + 224, kWhite, kGrey, 2);
      }
      const std::string name = static_cast<size_t>(k) < tilePaths.size() ? FileNameOf(tilePaths[k]) : "";
      // Names of 19 or more characters break after 19; the rest goes on a second line indented by
      // 32 pixels, which is empty for exactly 19.
      if (CharacterCount(name) >= 19) {
        const auto [first, rest] = SplitCharacters(name, 19);
        text.Draw(sheet, x, y + 232, Format("%d. %s", k, first.c_str()), 14, kBlack);
        text.Draw(sheet, x + 32, y + 256, rest, 14, kBlack);
      } else {
        text.Draw(sheet, x, y + 232, Format("%d. %s", k, name.c_str()), 14, kBlack);
      }
      const int used = use[static_cast<size_t>(k)];
      if (used < 1) {
        const Pixel32 red = ColorToPixel(kRed);
        DrawLine(sheet, x + 10, y + 10, x + 214, y + 214, red, 6);
        DrawLine(sheet, x + 214, y + 10, x + 10, y + 214, red, 6);
      } else {
        // The most used tile gets a 200-pixel bar; a tile used 5 times when the maximum is 20 gets
        // 50 pixels.
        const int barEnd = Round(static_cast<double>(used) / maxUse * 200 + x);
        DrawRectangle(sheet, x, y + 300, barEnd, y + 325, kSilver, kBlack, 2);
        text.Draw(sheet, barEnd + 10, y + 300, Format("%d", used), 14, kBlack);
      }
    }
  }
  return sheet;
}

namespace {

constexpr int kPlanUnit = 24;
// Free pixels between a number and the edges of its cell's square, on each side.
constexpr int kPlanNumberPadding = 1;

// The number must leave kPlanNumberPadding free on both sides in both directions.
bool NumberFits(TextPainter& text, int unit, int number, int size) {
  const TextExtent extent = text.Measure(Format("%d", number), size);
  return extent.width + 2 * kPlanNumberPadding <= unit && extent.height + 2 * kPlanNumberPadding <= unit;
}

}  // namespace

int PlanNumberSize(TextPainter& text, int unit, int widestNumber) {
  // Starts at the plan's own type size, 8 for a 24-pixel unit, and steps down one size at a time;
  // at the minimum it stops even if the number still does not fit.
  int size = Round(unit / 3.0);
  while (size > kPlanNumberMinimumSize && !NumberFits(text, unit, widestNumber, size)) --size;
  return size;
}

int PlanUnit(TextPainter& text, int widestNumber) {
  int unit = kPlanUnit;
  while (!NumberFits(text, unit, widestNumber, kPlanNumberMinimumSize)) ++unit;
  return unit;
}

Bitmap32 DrawLayoutPlan(TextPainter& text, const LayoutPlanInput& in, const std::function<void(int)>& progress,
                        std::vector<PlanNumberBox>* numberBoxes) {
  const int cols = in.cols, rows = in.rows;
  const int cells = cols * rows;
  // Digits are not all as wide: the plan's type is chosen for the widest of its numbers, so that
  // every number is in the same size.
  int widest = 0, widestWidth = 0;
  // Widths are measured rather than digits counted, because narrow digits can make a longer number
  // thinner. Skipping a repeat of the current widest avoids most re-measuring, since the final
  // sort puts cells with the same tile next to each other.
  for (int i = 1; i <= cells; ++i) {
    const int t = in.chosenTile[static_cast<size_t>(i)];
    if (t == 0 || t == widest) continue;
    const int width = text.Measure(Format("%d", t), kPlanNumberMinimumSize).width;
    if (width > widestWidth) {
      widest = t;
      widestWidth = width;
    }
  }
  // A plan with no tiles at all keeps the default unit and type.
  const int u = widest > 0 ? PlanUnit(text, widest) : kPlanUnit;
  const int fontSize = Round(u / 3.0);
  const int numberSize = widest > 0 ? PlanNumberSize(text, u, widest) : fontSize;
  if (numberBoxes) numberBoxes->clear();
  // Three units of margin on the left and top hold the scales; two on the right and bottom hold
  // the row and column numbers.
  Bitmap32 plan((cols + 5) * u, (rows + 5) * u);
  plan.Fill(ColorToPixel(kWhite));

  for (int c = 1; c <= cols; ++c) {
    text.Draw(plan, Round(u / 4.0 + (c + 2) * u), Round((rows + 3) * u + u / 4.0), Format("%d", c), fontSize, kBlue);
  }
  for (int r = 1; r <= rows; ++r) {
    text.Draw(plan, Round((cols + 3) * u + u / 4.0), Round((r + 2) * u + u / 4.0), Format("%d", r), fontSize, kBlue);
  }

  for (int i = 1; i <= cells; ++i) {
    // With more than 200 cells, cells / 50 is at least 4, so the modulus is never zero; progress
    // comes about 50 times.
    if (cells > 200 && i % (cells / 50) == 0) progress(i);
    const int t = in.chosenTile[static_cast<size_t>(i)];
    if (t == 0) continue;
    // chosenTile and cellOrder share render position i, so the cell order gives the layout cell
    // whose place is drawn.
    const LayoutCell& cell = in.layout->cells[static_cast<size_t>(in.cellOrder[static_cast<size_t>(i)])];
    // The layout x in 0..mosW maps onto 0..cols × u. The u/4 added here cancels against the
    // square's px - u/4, so the square starts on the mapped position plus the 3u margin.
    const int px = Round(static_cast<double>(cell.x) / in.mosW * cols * u + u / 4.0) + 3 * u;
    const int py = Round(static_cast<double>(cell.y) / in.mosH * rows * u + u / 4.0) + 3 * u;
    const Hsl colour = TileColour(*in.library, t);
    // A paler shade: saturation drops to 60% and lightness moves 80% of the way to white, so l =
    // 0.5 becomes 0.9.
    const Color pale = PixelToColor(HslToPixel({colour.h, colour.s * 0.6f, colour.l + (1 - colour.l) * 0.8f}));
    DrawRectangle(plan, px - u / 4, py - u / 4, px + 3 * u / 4, py + 3 * u / 4, pale, kWhite, 1);
    // The number centred in the cell's square (px - u/4 .. px + 3u/4).
    const std::string number = Format("%d", t);
    const TextExtent extent = text.Measure(number, numberSize);
    const int left = px - u / 4 + (u - extent.width) / 2;
    const int top = py - u / 4 + (u - extent.height) / 2;
    text.Draw(plan, left, top, number, numberSize, kBlack);
    if (numberBoxes) {
      // The box is keyed by the cell order entry, the same cell the layout position came from.
      numberBoxes->push_back(
          PlanNumberBox{in.cellOrder[static_cast<size_t>(i)], left, top, extent.width, extent.height});
    }
  }

  text.Draw(plan, Round(1.5 * u), Round(1.5 * u), "cm", fontSize, kBlack);

  // Stones are `stoneMillimetres` wide with 1-millimetre joints between them and at the edges.
  const Pixel32 grey = ColorToPixel(kGrey);
  const int mm = in.stoneMillimetres;
  for (int k = 0;; ++k) {
    // The mosaic is cols stones of mm millimetres plus cols + 1 joints, so cols × (mm + 1) + 1 mm
    // in all. Each k is 10 mm of that across cols × u pixels. With 40 columns of 20 mm and u = 24,
    // that is 841 mm, and k = 1 lands at Round(9600 / 841) = 11 pixels past the margin.
    const int x = Round(static_cast<double>(u) * cols * 10 * k / (cols * (mm + 1) + 1)) + 3 * u;
    const int tickEnd = k % 10 == 0 ? Round(2.4 * u) : Round(2.2 * u);
    DrawLine(plan, x, Round(2.1 * u), x, tickEnd - 1, grey);
    if (k % 10 == 0) {
      const std::string number = Format("%d", k);
      text.Draw(plan, x - text.Measure(number, fontSize).width / 2, Round(1.45 * u), number, fontSize, kGrey);
    }
    // The loop ends after the first tick at or past the grid's right edge, so the scale always
    // reaches the end of the mosaic.
    if (x >= (cols + 3) * u) break;
  }
  for (int k = 0;; ++k) {
    const int y = Round(static_cast<double>(u) * rows * 10 * k / (rows * (mm + 1) + 1)) + 3 * u;
    const int tickEnd = k % 10 == 0 ? Round(2.3 * u) : Round(2.1 * u);
    DrawLine(plan, 2 * u, y, tickEnd - 1, y, grey);
    if (k % 10 == 0) text.DrawCentredTurned(plan, Round(1.55 * u), y, Format("%d", k), fontSize, kGrey, -900);
    if (y >= (rows + 3) * u) break;
  }

  for (int k = 4; k <= cols + 2; ++k) {
    // Lines fall at k = 6, 10, 14, ..., that is after cells 3, 7, 11, ... counted from the grid's
    // edge at 3u.
    if (k % 4 == 2) DrawLine(plan, k * u, 3 * u, k * u, (rows + 3) * u - 1, grey);
  }
  for (int k = 4; k <= rows + 2; ++k) {
    if (k % 4 == 2) DrawLine(plan, 3 * u, k * u, (cols + 3) * u - 1, k * u, grey);
  }
  return plan;
}

namespace {

void WriteCsvReport(const fs::path& file, const std::string& csv, ReportOutcome& outcome) {
  // A held CSV is reported and left as it is; nothing is written to it.
  if (FileLocked(file)) {
    outcome.problems.push_back(file.filename().string() +
                               " is open in another program and was not replaced: " + file.string());
    return;
  }
  if (Status saved = WriteFileAtomically(file, csv, "The report could not be saved"); !saved) {
    outcome.problems.push_back(saved.error().Describe());
    return;
  }
  outcome.written.push_back(file);
}

// The stone data belong together (the table names the tiles the catalogue and the plan show):
// they are written as one set, all of them or, on any failure, none.
void WriteStoneData(EngineRun& run, const std::vector<int>& use, ReportOutcome& outcome) {
  const ReportSettings& settings = run.settings.reports;
  const GridQuantities& g = run.Grid();
  const TileLibrary& library = run.library;
  FileSet files;
  std::vector<fs::path> members;
  const fs::path table = settings.folder / "TileDetails.csv";
  // A held table is left out of the set, so the two pictures can still be committed without it.
  if (FileLocked(table)) {
    outcome.problems.push_back(table.filename().string() +
                               " is open in another program and was not replaced: " + table.string());
  } else {
    files.Add(table, TileUseCsv(use, library.TilePaths, g.cols, g.rows, true), "The report could not be saved");
    members.push_back(table);
  }
  Status drawn = Ok();
  // Without a text painter neither picture is drawn, and drawn stays Ok, so the commit below
  // writes the table alone.
  Result<TextPainter> text = TextPainter::Open();
  if (!text) {
    outcome.problems.push_back("The catalogue and the layout plan were not drawn. " + text.error().Describe());
  } else {
    auto loadTile = [&library](int k, Bitmap32& picture) {
      // An index past the list or an empty path is an unreadable tile, which the catalogue frames
      // as an empty place.
      if (static_cast<size_t>(k) >= library.TilePaths.size() || library.TilePaths[k].empty()) return false;
      Result<DecodedPicture> read = ReadPicture(library.TilePaths[static_cast<size_t>(k)], ReadOptions{224, 224});
      if (!read) return false;
      picture = std::move(read->picture);
      return true;
    };
    const fs::path catalogue = settings.folder / "TileDetails.jpg";
    drawn = WriteJpeg(files, catalogue, DrawTileCatalogue(*text, library.name, use, library.TilePaths, loadTile),
                      kReportJpegQuality, kDotsPerInch);
    members.push_back(catalogue);
    // The plan is only drawn when the catalogue was added to the set, so a failure there skips the
    // larger drawing.
    if (drawn) {
      const int cells = g.cols * g.rows;
      // The same 200-cell threshold as DrawLayoutPlan's progress calls, so the gauge is only
      // rescaled when it will move.
      if (cells > 200) run.feedback.SetProgressMaximum(cells);
      LayoutPlanInput plan{g.cols, g.rows, g.mosW, g.mosH, settings.stoneMillimetres, run.plan.chosenTile,
                           run.plan.cellOrder, &run.layout, &library};
      const fs::path layout = settings.folder / "Mosaic_Layout.jpg";
      drawn = WriteJpeg(files, layout,
                        DrawLayoutPlan(*text, plan, [&run](int i) { run.feedback.SetProgressPosition(i); }),
                        kReportJpegQuality, kDotsPerInch);
      members.push_back(layout);
    }
  }
  // Nothing in the set reaches the disk before Commit; any failure before it or in it leaves every
  // member unwritten and unreported as written.
  if (drawn) drawn = files.Commit();
  if (!drawn) {
    outcome.problems.push_back("None of the stone data files was written. " + drawn.error().Describe());
    return;
  }
  outcome.written.insert(outcome.written.end(), members.begin(), members.end());
}

}  // namespace

ReportOutcome WriteMosaicReports(EngineRun& run) {
  ReportOutcome outcome;
  const ReportSettings& settings = run.settings.reports;
  if (!settings.mosaicData && !settings.stoneData) return outcome;
  const GridQuantities& g = run.Grid();
  const TileLibrary& library = run.library;
  // Both report groups use these counts, taken over the grid's cols × rows render positions.
  const std::vector<int> use = CountTileUse(run.plan.chosenTile, g.cols * g.rows, library.TileCount);

  std::error_code error;
  // Without the folder no report can be written, so the first error ends the whole step.
  fs::create_directories(settings.folder, error);
  if (error) {
    outcome.problems.push_back("The reports' folder could not be made (" + error.message() + "): " +
                               settings.folder.string());
    return outcome;
  }

  if (settings.stoneData) {
    run.feedback.SetStepText(run.feedback.Text(kTxtWritingReports) + "...");
    // The step text is shown and pending events run before the slow drawing starts.
    run.feedback.ProcessMessages();
    WriteStoneData(run, use, outcome);
  }
  if (settings.mosaicData) {
    WriteCsvReport(settings.folder / "MosaicDetails.csv", TileUseCsv(use, library.TilePaths, g.cols, g.rows, false),
                   outcome);
  }
  return outcome;
}

}  // namespace tessarik
