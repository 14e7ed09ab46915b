/*
 * Tests for saving the result picture: how the save filter picks the extension and format, that
 * alpha never reaches the file, what the save dialog is asked for, and when a Yes/No question
 * comes first. The fixture's host records each file dialog request and message, and answers from
 * the queues `fileAnswers`, `filterAnswers` and `answers`, which each test fills before it
 * dispatches a menu click. `Inspect` reads a written file back from its raw bytes, so the checks
 * do not depend on the writer's own report.
 */
#include "ui/SaveResult.h"

#include <gtest/gtest.h>

#include "imaging/PictureIO.h"
#include "job/Progress.h"
#include "support/ProgramFixture.h"

namespace tessarik {
namespace {

namespace fs = std::filesystem;

using SaveResultTest = testing::ProgramFixture;

// Reads `count` bytes starting at `at`, least significant byte first, walking from the highest
// byte down and multiplying by 256 at each step. For example, bytes 0x18 0x00 at offset 28 give
// 24. The caller must keep `at + count` within the string.
int LittleEndian(const std::string& bytes, size_t at, int count) {
  int value = 0;
  for (int i = count - 1; i >= 0; --i) value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The file's format from its bytes, its size as read back and its dots per inch.
struct WrittenPicture {
  // Every field stays at zero or Unknown when it cannot be read, so a failed check shows up as a
  // mismatch rather than a crash.
  PictureFormat format = PictureFormat::Unknown;
  int width = 0, height = 0, dotsPerInch = 0, bitsPerPixel = 0;
};

WrittenPicture Inspect(const fs::path& path) {
  WrittenPicture written;
  const std::string bytes = testing::ReadFileBytes(path);
  // 54 bytes is a BMP file header plus its info header, and it also covers every JFIF offset read
  // below, so shorter files return all zeros.
  if (bytes.size() < 54) return written;
  written.format = SniffPictureFormat(bytes.data(), bytes.size());
  // In a JFIF header, "JFIF\0" sits at offset 6, units at 13 (1 means dots per inch) and the
  // big-endian X density at 14–15. Bits per pixel is taken as 24 only when that header is present.
  if (written.format == PictureFormat::Jpeg && bytes.compare(6, 5, std::string("JFIF\0", 5)) == 0 && bytes[13] == 1) {
    written.dotsPerInch = static_cast<unsigned char>(bytes[14]) * 256 + static_cast<unsigned char>(bytes[15]);
    written.bitsPerPixel = 24;
  }
  if (written.format == PictureFormat::Bmp) {
    // In the BMP info header, the bit count is at offset 28 and the horizontal pixels per metre at
    // 38. Since 300 / 0.0254 ≈ 11811, only 300 dpi is recognised; any other value reads as 0.
    written.bitsPerPixel = LittleEndian(bytes, 28, 2);
    const int pixelsPerMetre = LittleEndian(bytes, 38, 4);
    written.dotsPerInch = pixelsPerMetre == 11811 ? 300 : 0;
  }
  // Width and height come from decoding the file and stay 0 if it cannot be decoded.
  Result<DecodedPicture> read = ReadPicture(path);
  if (read) {
    written.width = read->picture.Width();
    written.height = read->picture.Height();
  }
  return written;
}

TEST(ApplyPictureExtensionTest, TheExtensionFollowsTheFilter) {
  struct Case {
    std::string name;
    int filter;
    std::string expected;
  };
  // Filters 1 and 3 give .jpg and filter 2 gives .bmp. Only the file name's last extension is
  // replaced: a dot in a folder is kept, and an upper-case extension or a trailing dot is replaced
  // too.
  const Case cases[] = {
      {"harbour.bmp", 1, "harbour.jpg"},
      {"harbour", 2, "harbour.bmp"},
      {"my.holiday.png", 3, "my.holiday.jpg"},
      {"/tmp/my.dir/harbour", 3, "/tmp/my.dir/harbour.jpg"},
      {"/tmp/my.dir/harbour.JPG", 2, "/tmp/my.dir/harbour.bmp"},
      {"harbour.", 1, "harbour.jpg"},
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    EXPECT_TRUE(ApplyPictureExtension(name, c.filter)) << c.name;
    EXPECT_EQ(name, c.expected) << c.name;
  }
  // An empty name is refused and left empty.
  std::string empty;
  EXPECT_FALSE(ApplyPictureExtension(empty, 2));
  EXPECT_EQ(empty, "");
}

// The picture is written in place, alpha and all: the file must be what the opaque picture gives.
TEST(SaveMosaicPictureTest, AlphaNeverReachesTheFile) {
  testing::TempDir dir;
  Bitmap32 translucent(37, 21), opaque(37, 21);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 37; ++x) {
      // The uint8_t casts wrap larger products, for example x*y = 36*20 = 720 becomes 208. The two
      // pictures differ only in alpha.
      opaque.At(x, y) = Pixel32{uint8_t(x * 6), uint8_t(y * 12), uint8_t(x * y), 255};
      translucent.At(x, y) = opaque.At(x, y);
      translucent.At(x, y).a = uint8_t(x * 7 + y);
    }
  for (const MosaicFileType type : {MosaicFileType::Jpeg, MosaicFileType::Bmp}) {
    // The files have no extension, so the format can only come from the type. Equal bytes show the
    // alpha was dropped.
    ASSERT_TRUE(SaveMosaicPicture(dir / "a", translucent, type, 300));
    ASSERT_TRUE(SaveMosaicPicture(dir / "b", opaque, type, 300));
    EXPECT_EQ(testing::ReadFileBytes(dir / "a"), testing::ReadFileBytes(dir / "b"));
    EXPECT_EQ(Inspect(dir / "a").dotsPerInch, 300);
    EXPECT_EQ(Inspect(dir / "a").format, type == MosaicFileType::Bmp ? PictureFormat::Bmp : PictureFormat::Jpeg);
  }
}

TEST_F(SaveResultTest, TheFileIsWrittenInTheFilterFormatWithItsExtension) {
  fs::create_directories(home / "my.dir");
  // The result view is half transparent, yet the file must hold 24 bits per pixel.
  P().status.resultView = Bitmap32(36, 20, Pixel32{30, 90, 200, 128});
  struct Case {
    std::string typed;
    int filter;
    std::string written;
    PictureFormat format;
  };
  const Case cases[] = {
      {"harbour.bmp", 1, "harbour.jpg", PictureFormat::Jpeg},
      {"harbour", 2, "harbour.bmp", PictureFormat::Bmp},
      {"my.holiday.png", 3, "my.holiday.jpg", PictureFormat::Jpeg},
      {"my.dir/harbour", 3, "my.dir/harbour.jpg", PictureFormat::Jpeg},
  };
  // The dialog opens on the filter chosen at the previous save, so each case expects the one
  // before it; the last case leaves 3 as the stored index.
  int previousFilter = 3;  // the dialog's first choice
  for (const Case& c : cases) {
    host.ClearRecords();
    host.fileAnswers = {(home / c.typed).string()};
    host.filterAnswers = {c.filter};
    ASSERT_TRUE(Dispatch(P(), "Savemosaic1", Event::Click));
    ASSERT_EQ(host.fileDialogs.size(), 1u);
    const FileDialogRequest& request = host.fileDialogs[0];
    EXPECT_EQ(request.title, "Save file");
    EXPECT_EQ(request.filter, "All (*.jpg;*.bmp)|*.jpg;*.bmp|Bitmaps (*.bmp)|*.bmp|Jpeg (*.jpg)|*.jpg");
    EXPECT_EQ(request.initialFolder, folders.pictures.string());
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_EQ(request.filterIndex, previousFilter) << c.typed;
    previousFilter = c.filter;
    EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;

    const WrittenPicture written = Inspect(home / c.written);
    EXPECT_EQ(written.format, c.format) << c.typed;
    EXPECT_EQ(written.width, 36) << c.typed;
    EXPECT_EQ(written.height, 20) << c.typed;
    EXPECT_EQ(written.bitsPerPixel, 24) << c.typed;
    EXPECT_EQ(written.dotsPerInch, 300) << c.typed;
  }
  // Only the files with the filter's extensions exist: nothing was written under a typed name.
  EXPECT_FALSE(fs::exists(home / "harbour"));
  EXPECT_FALSE(fs::exists(home / "my.holiday.png"));
  EXPECT_EQ(P().window.saveFilterIndex, 3);
}

TEST_F(SaveResultTest, SavePaintbrushWritesThePaintbrushView) {
  P().status.resultView = Bitmap32(36, 20, Pixel32{0, 0, 0, 255});
  // The paint view's size (12×30) differs from the result view's (36×20), so the size read back
  // shows which picture was written.
  P().window.paintView = Bitmap32(12, 30, Pixel32{0, 255, 0, 255});
  host.fileAnswers = {(home / "paint").string()};
  host.filterAnswers = {2};
  ASSERT_TRUE(Dispatch(P(), "Savepaintbrush1", Event::Click));
  Result<DecodedPicture> read = ReadPicture(home / "paint.bmp");
  ASSERT_TRUE(read.ok()) << read.error().Describe();
  EXPECT_EQ(read->picture.Width(), 12);
  EXPECT_EQ(read->picture.Height(), 30);
  EXPECT_EQ(read->picture.At(5, 5), (Pixel32{0, 255, 0, 255}));
  EXPECT_EQ(P().window.saveFilterIndex, 2);
}

TEST_F(SaveResultTest, SaveAfterAStoppedRunAsksFirst) {
  // The hook clicks Stop while the run processes messages, so the run ends stopped. It is cleared
  // before the saves so that it does not fire again.
  host.onProcessMessages = [&] { ProgressStopClick(P()); };
  ASSERT_TRUE(Dispatch(P(), "StartBtn", Event::Click));
  host.onProcessMessages = nullptr;
  ASSERT_TRUE(P().job.runStopped);
  const fs::path file = home / "stopped.jpg";

  host.ClearRecords();
  // With No, the question is the only message and nothing is written. The file answer is not
  // queued again for the Yes click that follows.
  host.answers = {MessageAnswer::No};
  host.fileAnswers = {file.string()};
  host.filterAnswers = {3};
  ASSERT_TRUE(Dispatch(P(), "Savemosaic1", Event::Click));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, P().texts.Own(OwnText::SaveStoppedQuestion));
  EXPECT_EQ(host.messages[0].buttons, MessageButtons::YesNo);
  EXPECT_FALSE(fs::exists(file));

  host.answers = {MessageAnswer::Yes};
  ASSERT_TRUE(Dispatch(P(), "Savemosaic1", Event::Click));
  EXPECT_EQ(Inspect(file).width, P().status.resultView.Width());
}

TEST_F(SaveResultTest, AnotherExistingFileNamedByTheNewExtensionIsReplacedOnlyWhenConfirmed) {
  P().status.resultView = Bitmap32(8, 6, Pixel32{0, 0, 255, 255});
  const fs::path existing = home / "harbour.jpg";
  // A 3×3 file at 72 dpi, so the 8-wide picture that replaces it can be told apart.
  ASSERT_TRUE(WriteJpeg(existing, Bitmap32(3, 3, Pixel32{255, 0, 0, 255}), 90, 72).ok());
  const std::string before = testing::ReadFileBytes(existing);

  // Typed "harbour" with the Jpeg filter: the dialog saw no file of that name.
  host.fileAnswers = {(home / "harbour").string()};
  host.filterAnswers = {3};
  // The name only gains .jpg after the dialog, so the program itself asks about the existing
  // harbour.jpg; answering No leaves its bytes unchanged.
  host.answers = {MessageAnswer::No};
  ASSERT_TRUE(Dispatch(P(), "Savemosaic1", Event::Click));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].buttons, MessageButtons::YesNo);
  EXPECT_NE(host.messages[0].text.find("harbour.jpg"), std::string::npos);
  EXPECT_EQ(testing::ReadFileBytes(existing), before);

  host.fileAnswers = {(home / "harbour").string()};
  host.filterAnswers = {3};
  host.answers = {MessageAnswer::Yes};
  ASSERT_TRUE(Dispatch(P(), "Savemosaic1", Event::Click));
  EXPECT_EQ(Inspect(existing).width, 8);

  // The name as typed, already confirmed by the dialog, is not asked about again.
  host.ClearRecords();
  // The full name was already confirmed by the dialog, so no second question comes.
  host.fileAnswers = {existing.string()};
  host.filterAnswers = {3};
  ASSERT_TRUE(Dispatch(P(), "Savemosaic1", Event::Click));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(SaveResultTest, CancelAnEmptyNameOrAFailedWriteLeaveNoFile) {
  P().status.resultView = Bitmap32(8, 8, Pixel32{1, 2, 3, 255});
  // Entries counted before the saves, so the test can show that no file except plain.txt was
  // added.
  const auto before = std::distance(fs::directory_iterator(home.Path()), fs::directory_iterator());

  // A null answer cancels the dialog and the empty string returns an empty name. The cancel keeps
  // the stored filter at 3, while the empty name still records filter 2.
  host.fileAnswers = {std::nullopt, std::string()};
  host.filterAnswers = {2, 2};
  SaveResult(P(), &C().menus.Savemosaic1);  // cancelled
  EXPECT_EQ(P().window.saveFilterIndex, 3);
  SaveResult(P(), &C().menus.Savemosaic1);  // an empty name; the dialog keeps its filter
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(P().window.saveFilterIndex, 2);

  // A folder that cannot exist: its parent is a file.
  testing::WriteFileBytes(home / "plain.txt", "text");
  // The parent is a plain file, so the write fails with the system's "Not a directory" error. The
  // message names the path with the .bmp that filter 2 gives.
  host.fileAnswers = {(home / "plain.txt" / "harbour").string()};
  SaveResult(P(), &C().menus.Savemosaic1);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
  EXPECT_NE(host.messages[0].text.find("plain.txt/harbour.bmp"), std::string::npos) << host.messages[0].text;
  EXPECT_NE(host.messages[0].text.find("Not a directory"), std::string::npos) << host.messages[0].text;
  // Apart from plain.txt, the folder holds what it held.
  EXPECT_EQ(std::distance(fs::directory_iterator(home.Path()), fs::directory_iterator()), before + 1);
}

}  // namespace
}  // namespace tessarik
