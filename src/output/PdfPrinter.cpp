/*
 * Writes a PDF file while it is being drawn into, so pictures are not kept once written. BeginDoc
 * opens an atomic writer and reserves objects 1 to 3 for the catalog, the page tree and the
 * information, which EndDoc writes last. Each StretchDraw writes its picture at once as a deflated
 * image object and adds one drawing command to the current page's content; NewPage and EndDoc turn
 * that content into a content stream and a page object. BeginObject records each object's byte
 * offset, from which EndDoc builds the cross-reference table before committing. Calls go BeginDoc,
 * then StretchDraw and NewPage, then EndDoc; a failure aborts.
 */
#include "output/PdfPrinter.h"

#include <zlib.h>

#include <cstdio>

#include "core/Arith.h"
#include "core/Format.h"

namespace tessarik {

namespace {

// Fixed object numbers, reserved in BeginDoc, so every page can name its parent before the page
// tree is written.
constexpr int kCatalog = 1, kPageTree = 2, kInfo = 3;

// A PDF literal string: backslashes and parentheses escaped, other bytes outside printable ASCII
// as octal escapes.
std::string PdfString(const std::string& text) {
  std::string out = "(";
  for (unsigned char c : text) {
    if (c == '\\' || c == '(' || c == ')') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c > 126) {
      out += Format("\\%03o", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + ")";
}

// The RGB bytes of a part of the picture, deflated.
bool DeflatePart(const Bitmap32& picture, const PixelRect& part, std::string& out) {
  z_stream stream{};
  // Compression level 3; a single deflate stream covers the whole rectangle, row after row.
  if (deflateInit(&stream, 3) != Z_OK) return false;
  std::vector<unsigned char> row(static_cast<size_t>(part.width) * 3);
  std::vector<unsigned char> chunk(1 << 16);
  bool ok = true;
  for (int y = part.top; y < part.top + part.height && ok; ++y) {
    const Pixel32* p = picture.Row(y) + part.left;
    for (int x = 0; x < part.width; ++x) {
      // The picture stores blue first; the image data is red, green, blue, three bytes a pixel,
      // with the unused byte dropped.
      row[static_cast<size_t>(x) * 3] = p[x].r;
      row[static_cast<size_t>(x) * 3 + 1] = p[x].g;
      row[static_cast<size_t>(x) * 3 + 2] = p[x].b;
    }
    stream.next_in = row.data();
    stream.avail_in = static_cast<uInt>(row.size());
    // Only the last row is sent with Z_FINISH; after earlier rows zlib may still hold output back.
    const bool last = y + 1 == part.top + part.height;
    int result = Z_OK;
    // A full output chunk means deflate may have more to give, so it is called again; on the last
    // row the loop also runs until Z_STREAM_END, however many 64 KiB chunks that takes.
    do {
      stream.next_out = chunk.data();
      stream.avail_out = static_cast<uInt>(chunk.size());
      result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      if (result == Z_STREAM_ERROR) {
        ok = false;
        break;
      }
      out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - stream.avail_out);
    } while (stream.avail_out == 0 || (last && result != Z_STREAM_END));
  }
  // The stream is released on success and on failure alike.
  deflateEnd(&stream);
  return ok;
}

}  // namespace

// Paper millimetres become printer pixels: 210 × 297 mm at 300 dpi gives Round(2480.3) = 2480 by
// Round(3507.9) = 3508.
PdfPrinter::PdfPrinter(std::filesystem::path path, PathOrigin origin, int dotsPerInch, double paperWidthMm,
                       double paperHeightMm)
    : path_(std::move(path)),
      origin_(origin),
      dotsPerInch_(dotsPerInch),
      portraitWidth_(Round(paperWidthMm / 25.4 * dotsPerInch)),
      portraitHeight_(Round(paperHeightMm / 25.4 * dotsPerInch)) {}

PdfPrinter::~PdfPrinter() = default;

int PdfPrinter::PageWidth() const {
  // Landscape swaps the two portrait sides.
  return orientation_ == PageOrientation::Portrait ? portraitWidth_ : portraitHeight_;
}

int PdfPrinter::PageHeight() const {
  return orientation_ == PageOrientation::Portrait ? portraitHeight_ : portraitWidth_;
}

int PdfPrinter::NewObject() {
  // offsets_ is indexed by object number, so the new object's number is its index; its offset
  // stays 0 until BeginObject.
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size()) - 1;
}

bool PdfPrinter::WriteBytes(const std::string& bytes) {
  // written_ is the byte offset of the next write, which BeginObject records.
  written_ += bytes.size();
  return file_->Write(bytes);
}

bool PdfPrinter::BeginObject(int number) {
  // This must come before the object's first byte, so that the cross-reference entry points at "N
  // 0 obj".
  offsets_[static_cast<size_t>(number)] = written_;
  return WriteBytes(Format("%d 0 obj\n", number));
}

Status PdfPrinter::Failure(const std::string& what) {
  // A failed write says why, as every writer does ("No space left on device").
  Error error = file_ && file_->Failed() ? file_->Failure() : Error{what, path_.string()};
  // Abort comes after the error is read, since it destroys the writer that holds it.
  Abort();
  return error;
}

Status PdfPrinter::BeginDoc() {
  // Only one document at a time: the writer exists from BeginDoc until EndDoc or Abort.
  if (file_) return Error{"A document is being printed already", path_.string()};
  file_ = std::make_unique<AtomicFileWriter>(path_, "The PDF file could not be written", Durability::Synced, origin_);
  written_ = 0;
  // Entry 0 stands for object 0, which the cross-reference table lists as free; the loop then
  // takes numbers 1 to 3.
  offsets_.assign(1, 0);
  for (int fixed = 0; fixed < kInfo; ++fixed) NewObject();  // the catalog, the page tree, the information
  pageObjects_.clear();
  content_.clear();
  pageImages_.clear();
  pageOpen_ = true;
  committed_ = false;
  // The second line's high bytes tell file tools that the file is binary.
  if (!WriteBytes("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n")) return Failure("The PDF file could not be written");
  return Ok();
}

bool PdfPrinter::FinishPage() {
  // Both numbers are taken before anything is written; the content stream is left uncompressed,
  // its length being content_'s byte count.
  const int contents = NewObject();
  const int page = NewObject();
  bool ok = BeginObject(contents) &&
            WriteBytes(Format("<< /Length %zu >>\nstream\n", content_.size()) + content_ + "\nendstream\nendobj\n");
  // One printer pixel is 72 / dpi points: 2480 pixels at 300 dpi make a page 595.2 points wide.
  const double points = 72.0 / dotsPerInch_;
  std::string images;
  // Each image drawn on this page is named /ImN after its object number, matching the Do operators
  // in content_.
  for (int image : pageImages_) images += Format(" /Im%d %d 0 R", image, image);
  ok = ok && BeginObject(page) &&
       WriteBytes(Format("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %.4f %.4f] /Resources << /XObject <<%s >> >> "
                         "/Contents %d 0 R >>\nendobj\n",
                         kPageTree, PageWidth() * points, PageHeight() * points, images.c_str(), contents));
  // EndDoc lists the pages in the page tree in this order.
  pageObjects_.push_back(page);
  content_.clear();
  pageImages_.clear();
  return ok;
}

Status PdfPrinter::NewPage() {
  if (!file_) return Error{"No document is being printed", path_.string()};
  if (!FinishPage()) return Failure("The PDF file could not be written");
  return Ok();
}

Status PdfPrinter::StretchDraw(const PixelRect& dest, const Bitmap32& picture, const PixelRect& source) {
  if (!file_) return Error{"No document is being printed", path_.string()};
  // ClipStretch trims both rectangles to the picture; an empty destination draws nothing and
  // writes no object.
  const StretchPair pair = ClipStretch(dest, source, picture.Width(), picture.Height());
  if (pair.dest.Empty()) return Ok();
  std::string data;
  if (!DeflatePart(picture, pair.source, data)) return Failure("The picture could not be compressed for the PDF file");
  // The image object goes out before the page that uses it; objects may appear in any order
  // because the table holds their offsets.
  const int image = NewObject();
  const bool ok = BeginObject(image) &&
                  WriteBytes(Format("<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                                    "/BitsPerComponent 8 /Interpolate false /Filter /FlateDecode /Length %zu >>\nstream\n",
                                    pair.source.width, pair.source.height, data.size())) &&
                  WriteBytes(data) && WriteBytes("\nendstream\nendobj\n");
  if (!ok) return Failure("The PDF file could not be written");
  // Printer pixels from the top left become points from the bottom left.
  const double points = 72.0 / dotsPerInch_;
  const PixelRect& d = pair.dest;
  // The cm matrix maps the image's unit square onto the destination in points and flips y. With
  // page height 3508, top 100 and height 1000, the bottom edge sits at 2408 pixels, which is
  // 577.92 points at 300 dpi.
  content_ += Format("q %.4f 0 0 %.4f %.4f %.4f cm /Im%d Do Q\n", d.width * points, d.height * points, d.left * points,
                     (PageHeight() - d.top - d.height) * points, image);
  pageImages_.push_back(image);
  return Ok();
}

Status PdfPrinter::EndDoc() {
  if (!file_) return Error{"No document is being printed", path_.string()};
  // FinishPage always runs here, so even a document without NewPage has one page, with an empty
  // content stream if nothing was drawn.
  if (!FinishPage()) return Failure("The PDF file could not be written");
  std::string kids;
  for (int page : pageObjects_) kids += Format(" %d 0 R", page);
  bool ok = BeginObject(kCatalog) && WriteBytes(Format("<< /Type /Catalog /Pages %d 0 R >>\nendobj\n", kPageTree)) &&
            BeginObject(kPageTree) &&
            WriteBytes(Format("<< /Type /Pages /Kids [%s ] /Count %zu >>\nendobj\n", kids.c_str(), pageObjects_.size())) &&
            BeginObject(kInfo) &&
            WriteBytes("<< /Title " + PdfString(title_) + " /Producer (Tessarik Pro) >>\nendobj\n");
  // startxref must name the byte where the table begins.
  const uint64_t xref = written_;
  std::string table = Format("xref\n0 %zu\n0000000000 65535 f \n", offsets_.size());
  // Each entry is a ten-digit offset with generation 0; object 0 is the free head of the list,
  // with generation 65535.
  for (size_t n = 1; n < offsets_.size(); ++n) table += Format("%010llu 00000 n \n", static_cast<unsigned long long>(offsets_[n]));
  // Through Format, %%%% comes out as %%EOF.
  table += Format("trailer\n<< /Size %zu /Root %d 0 R /Info %d 0 R >>\nstartxref\n%llu\n%%%%EOF\n", offsets_.size(),
                  kCatalog, kInfo, static_cast<unsigned long long>(xref));
  ok = ok && WriteBytes(table);
  if (!ok) return Failure("The PDF file could not be written");
  // Commit makes the finished file replace the target; the writer is dropped either way, and
  // committed_ records whether the commit worked.
  Status committed = file_->Commit();
  file_.reset();
  pageOpen_ = false;
  committed_ = committed.ok();
  return committed;
}

void PdfPrinter::Abort() {
  file_.reset();  // the temporary file goes with the writer
  pageOpen_ = false;
}

}  // namespace tessarik
