#include "output/WebPage.h"

#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <system_error>

#include "core/Format.h"

namespace tessarik {

namespace fs = std::filesystem;

namespace {

constexpr int kTileSize = 256;
constexpr int kOverlap = 1;
constexpr int kJpegQuality = 85;
constexpr const char* kPyramidName = "mosaic";
constexpr const char* kCellTableFile = "mosaic_cells.js";
constexpr const char* kViewerFolder = "openseadragon";
constexpr const char* kViewerScript = "openseadragon.min.js";

// libvips is started once per process; its own threads tile the picture.
Status StartVips() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] { started = vips_init("tessarik") == 0; });
  if (!started) return Error{"The picture library libvips could not be started", ""};
  return Ok();
}

// libvips' own message of what went wrong, then its error buffer cleared.
Error VipsError(const std::string& what, const fs::path& path) {
  std::string reason = vips_error_buffer();
  vips_error_clear();
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
  if (const size_t newline = reason.find('\n'); newline != std::string::npos) reason.resize(newline);
  return Error{reason.empty() ? what : what + ": " + reason, path.string()};
}

// Owns the libvips images of one export and drops them in any case.
class ImageRefs {
 public:
  ImageRefs() = default;
  ImageRefs(const ImageRefs&) = delete;
  ImageRefs& operator=(const ImageRefs&) = delete;
  ~ImageRefs() {
    for (VipsImage* image : images_) g_object_unref(image);
  }
  VipsImage* Keep(VipsImage* image) {
    if (image != nullptr) images_.push_back(image);
    return image;
  }

 private:
  std::vector<VipsImage*> images_;
};

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7f) {
      out += Format("\\u%04x", c);
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string HtmlText(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += ch;
    }
  }
  return out;
}

// The folder of the page without a trailing separator ("out/page/" names "out/page").
fs::path PageFolder(const fs::path& dir) {
  fs::path folder = dir.lexically_normal();
  if (folder.filename().empty()) folder = folder.parent_path();
  return folder;
}

fs::path ParentOf(const fs::path& folder) {
  return folder.has_parent_path() ? folder.parent_path() : fs::path(".");
}

// A fresh name beside the page's folder: ".NAME.KIND-PID-N".
fs::path SiblingName(const fs::path& folder, const char* kind) {
  static std::atomic<int> counter{0};
  return ParentOf(folder) / Format(".%s.%s-%d-%d", folder.filename().c_str(), kind, static_cast<int>(getpid()),
                                   counter.fetch_add(1) + 1);
}

bool IsEarlierPage(const fs::path& folder) {
  std::error_code ec;
  return fs::is_regular_file(folder / "index.html", ec) && fs::is_regular_file(folder / "mosaic.dzi", ec);
}

Status WriteText(const fs::path& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return Error{"The web page could not be written", path.string()};
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) return Error{"The web page could not be written", path.string()};
  return Ok();
}

Status CopyViewer(const fs::path& viewer, const fs::path& into) {
  if (!fs::is_regular_file(viewer / kViewerScript)) {
    return Error{"The web page's viewer (OpenSeadragon) is not installed; it belongs in", viewer.string()};
  }
  std::error_code ec;
  fs::copy(viewer, into / kViewerFolder, fs::copy_options::recursive, ec);
  if (ec) return Error{"The web page's viewer could not be copied: " + ec.message(), (into / kViewerFolder).string()};
  return Ok();
}

// Makes the pyramid of `image` (3 bands, 8 bits) in `staging`.
Status SavePyramid(VipsImage* image, const fs::path& staging) {
  const std::string suffix = Format(".jpg[Q=%d,strip]", kJpegQuality);
  if (vips_dzsave(image, (staging / kPyramidName).c_str(), "tile_size", kTileSize, "overlap", kOverlap, "suffix",
                  suffix.c_str(), "depth", VIPS_FOREIGN_DZ_DEPTH_ONEPIXEL, nullptr) != 0) {
    return VipsError("The web page's picture pyramid could not be made", staging);
  }
  return Ok();
}

// The page, from a function that fills the staging folder with the pyramid.
template <typename MakePyramid>
Status WriteAsSet(const fs::path& dir, const WebPageContent& content, const fs::path& viewer, int width, int height,
                  MakePyramid&& makePyramid) {
  if (Status checked = CheckWebPageFolder(dir); !checked) return checked;
  const fs::path folder = PageFolder(dir);
  if (!fs::is_regular_file(viewer / kViewerScript)) {
    return Error{"The web page's viewer (OpenSeadragon) is not installed; it belongs in", viewer.string()};
  }
  const fs::path staging = SiblingName(folder, "tmp");
  std::error_code ec;
  if (!fs::create_directory(staging, ec) || ec) {
    return Error{"The web page's folder could not be made: " + (ec ? ec.message() : std::string("it exists")),
                 staging.string()};
  }
  auto fail = [&](Error error) -> Status {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    return error;
  };
  if (Status made = makePyramid(staging); !made) return fail(made.error());
  if (Status s = WriteText(staging / kCellTableFile, WebCellTableScript(content, width, height)); !s) {
    return fail(s.error());
  }
  if (Status s = WriteText(staging / "index.html", WebPageHtml(content.title, width, height)); !s) {
    return fail(s.error());
  }
  if (Status s = CopyViewer(viewer, staging); !s) return fail(s.error());

  // The complete set takes the folder's place. rename() replaces an empty folder; an earlier page
  // is moved aside first and removed once the new one is in place.
  fs::path aside;
  if (fs::exists(folder, ec) && !fs::is_empty(folder, ec)) {
    aside = SiblingName(folder, "old");
    fs::rename(folder, aside, ec);
    if (ec) return fail(Error{"The earlier web page could not be replaced: " + ec.message(), folder.string()});
  }
  fs::rename(staging, folder, ec);
  if (ec) {
    const std::string reason = ec.message();
    if (!aside.empty()) fs::rename(aside, folder, ec);
    return fail(Error{"The web page could not be put in place: " + reason, folder.string()});
  }
  if (!aside.empty()) fs::remove_all(aside, ec);
  return Ok();
}

}  // namespace

std::string WebCellTableScript(const WebPageContent& content, int width, int height) {
  std::map<std::string, int> nameIndex;
  std::string names;
  std::string cells;
  cells.reserve(content.cells.size() * 32);
  for (const WebCell& cell : content.cells) {
    int index = -1;
    if (!cell.name.empty()) {
      const auto [at, added] = nameIndex.emplace(cell.name, static_cast<int>(nameIndex.size()));
      index = at->second;
      if (added) names += (names.empty() ? "" : ",") + JsonString(cell.name);
    }
    if (!cells.empty()) cells += ",\n";
    cells += Format("[%d,%d,%d,%d,%d,%d,%d,%d]", cell.x, cell.y, cell.w, cell.h, cell.tile, cell.rank,
                    cell.changed ? 1 : 0, index);
  }
  return Format("tessarikCells({\"width\":%d,\"height\":%d,\"names\":[", width, height) + names +
         "],\n\"cells\":[\n" + cells + "]});\n";
}

std::string WebPageHtml(const std::string& title, int width, int height) {
  const std::string page = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>@TITLE@</title>
<style>
  html, body { margin: 0; height: 100%; background: #202124; font: 14px sans-serif; }
  #viewer { position: absolute; inset: 0; }
  #label { position: fixed; display: none; pointer-events: none; padding: 3px 7px; border-radius: 3px;
           background: rgba(0, 0, 0, 0.8); color: #fff; white-space: nowrap; z-index: 10; }
  #cell { position: fixed; display: none; pointer-events: none; box-sizing: border-box;
          border: 2px solid rgba(255, 255, 255, 0.9); outline: 1px solid rgba(0, 0, 0, 0.6); z-index: 9; }
</style>
</head>
<body>
<div id="viewer"></div>
<div id="label"></div>
<div id="cell"></div>
<script src="openseadragon/openseadragon.min.js"></script>
<script>
  // The cell table arrives by the call in mosaic_cells.js.
  var cellTable = null;
  function tessarikCells(table) { cellTable = table; }
</script>
<script src="mosaic_cells.js" charset="utf-8"></script>
<script>
  var width = @WIDTH@, height = @HEIGHT@;
  // The pyramid's description is given here rather than read from mosaic.dzi: a page opened from
  // a file:// address may load pictures but not read files.
  var viewer = OpenSeadragon({
    id: "viewer", prefixUrl: "openseadragon/images/", drawer: "canvas", showNavigator: true,
    maxZoomPixelRatio: 4, visibilityRatio: 0.5,
    tileSources: { Image: { xmlns: "http://schemas.microsoft.com/deepzoom/2008", Url: "mosaic_files/",
      Format: "jpg", Overlap: "@OVERLAP@", TileSize: "@TILE@", Size: { Width: String(width), Height: String(height) } } }
  });

  // Cells by 256-pixel buckets of the picture, to find the one under the pointer quickly.
  var bucket = 256, across = Math.ceil(width / bucket), buckets = [];
  if (cellTable) {
    cellTable.cells.forEach(function (c, i) {
      for (var by = Math.floor(c[1] / bucket); by <= Math.floor((c[1] + c[3] - 1) / bucket); by++)
        for (var bx = Math.floor(c[0] / bucket); bx <= Math.floor((c[0] + c[2] - 1) / bucket); bx++)
          (buckets[by * across + bx] = buckets[by * across + bx] || []).push(i);
    });
  }
  function cellAt(x, y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return null;
    var list = buckets[Math.floor(y / bucket) * across + Math.floor(x / bucket)] || [];
    for (var k = 0; k < list.length; k++) {
      var c = cellTable.cells[list[k]];
      if (x >= c[0] && x < c[0] + c[2] && y >= c[1] && y < c[1] + c[3]) return c;
    }
    return null;
  }
  function labelOf(c) {
    var name = c[7] >= 0 ? cellTable.names[c[7]] : (c[4] > 0 ? "Tile " + c[4] : "No tile");
    return name + " \u00b7 rank " + c[5] + (c[6] ? " \u00b7 changed by hand" : "");
  }
  // Labels show once a cell is at least this many screen pixels wide.
  var closeZoom = 48;
  var label = document.getElementById("label"), frame = document.getElementById("cell");
  function hideLabel() { label.style.display = frame.style.display = "none"; }
  viewer.element.addEventListener("mousemove", function (e) {
    var box = viewer.element.getBoundingClientRect();
    var at = viewer.viewport.viewerElementToImageCoordinates(
        new OpenSeadragon.Point(e.clientX - box.left, e.clientY - box.top));
    var scale = viewer.viewport.getZoom(true) * viewer.viewport.getContainerSize().x / width;
    var c = cellTable ? cellAt(Math.floor(at.x), Math.floor(at.y)) : null;
    if (!c || c[2] * scale < closeZoom) { hideLabel(); return; }
    label.textContent = labelOf(c);
    label.style.left = (e.clientX + 14) + "px";
    label.style.top = (e.clientY + 14) + "px";
    label.style.display = "block";
    // A frame around the cell, so that it is clear which one the label names.
    var r = viewer.viewport.viewportToViewerElementRectangle(viewer.viewport.imageToViewportRectangle(c[0], c[1], c[2], c[3]));
    frame.style.left = (box.left + r.x) + "px";
    frame.style.top = (box.top + r.y) + "px";
    frame.style.width = r.width + "px";
    frame.style.height = r.height + "px";
    frame.style.display = "block";
  });
  viewer.element.addEventListener("mouseleave", hideLabel);
  viewer.addHandler("animation-start", hideLabel);
  // The navigator only helps once zoomed in; at the whole picture it would only hide a corner.
  viewer.addHandler("zoom", function (e) {
    if (viewer.navigator) viewer.navigator.element.style.display = e.zoom > viewer.viewport.getHomeZoom() * 1.2 ? "" : "none";
  });
  viewer.addHandler("open", function () {
    if (viewer.navigator) viewer.navigator.element.style.display = "none";
  });
</script>
</body>
</html>
)";
  std::string html = page;
  auto replace = [&html](const std::string& key, const std::string& value) {
    for (size_t at = html.find(key); at != std::string::npos; at = html.find(key, at + value.size())) {
      html.replace(at, key.size(), value);
    }
  };
  replace("@TITLE@", HtmlText(title));
  replace("@WIDTH@", std::to_string(width));
  replace("@HEIGHT@", std::to_string(height));
  replace("@OVERLAP@", std::to_string(kOverlap));
  replace("@TILE@", std::to_string(kTileSize));
  return html;
}

Status CheckWebPageFolder(const fs::path& dir) {
  if (dir.empty()) return Error{"No folder was given for the web page", ""};
  const fs::path folder = PageFolder(dir);
  const fs::path parent = ParentOf(folder);
  std::error_code ec;
  if (!fs::is_directory(parent, ec)) {
    return Error{"The web page's folder cannot be made: the folder it belongs in does not exist", parent.string()};
  }
  if (fs::exists(folder, ec)) {
    if (!fs::is_directory(folder, ec)) return Error{"The web page's folder is a file", folder.string()};
    if (!fs::is_empty(folder, ec) && !IsEarlierPage(folder)) {
      return Error{"The folder holds other files and no earlier web page; choose a new or empty folder",
                   folder.string()};
    }
  }
  if (access(parent.c_str(), W_OK | X_OK) != 0) {
    return Error{"The web page's folder cannot be written in", parent.string()};
  }
  return Ok();
}

Status WriteWebPage(const fs::path& dir, const Bitmap32& picture, const WebPageContent& content, const fs::path& viewer) {
  if (picture.Empty()) return Error{"There is no mosaic to export", ""};
  if (Status started = StartVips(); !started) return started;
  return WriteAsSet(dir, content, viewer, picture.Width(), picture.Height(), [&](const fs::path& staging) -> Status {
    ImageRefs refs;
    // The pixels are blue, green, red, alpha in memory: libvips reads them in place, and the
    // page shows the red, green and blue bands.
    VipsImage* bgra = refs.Keep(vips_image_new_from_memory(picture.Data(), picture.ByteSize(), picture.Width(),
                                                           picture.Height(), 4, VIPS_FORMAT_UCHAR));
    if (bgra == nullptr) return VipsError("The mosaic could not be handed to libvips", staging);
    VipsImage* bands[3] = {};
    for (int k = 0; k < 3; ++k) {
      if (vips_extract_band(bgra, &bands[k], 2 - k, nullptr) != 0) {
        return VipsError("The mosaic could not be handed to libvips", staging);
      }
      refs.Keep(bands[k]);
    }
    VipsImage* rgb = nullptr;
    if (vips_bandjoin(bands, &rgb, 3, nullptr) != 0) return VipsError("The mosaic could not be handed to libvips", staging);
    refs.Keep(rgb);
    VipsImage* srgb = nullptr;
    if (vips_copy(rgb, &srgb, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
      return VipsError("The mosaic could not be handed to libvips", staging);
    }
    refs.Keep(srgb);
    return SavePyramid(srgb, staging);
  });
}

Status WriteWebPageFromParts(const fs::path& dir, const std::vector<fs::path>& parts, int across,
                             const WebPageContent& content, const fs::path& viewer) {
  if (parts.empty() || across < 1 || parts.size() % static_cast<size_t>(across) != 0) {
    return Error{"The parts do not form a full grid", ""};
  }
  if (Status started = StartVips(); !started) return started;
  ImageRefs refs;
  std::vector<VipsImage*> images;
  for (const fs::path& part : parts) {
    // Sequential access: each part file is decoded from top to bottom as the pyramid's strips
    // reach it, and only a strip of it is held at a time.
    VipsImage* image = refs.Keep(vips_image_new_from_file(part.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
    if (image == nullptr) return VipsError("A part of the mosaic could not be read", part);
    if (image->Bands != 3 || image->BandFmt != VIPS_FORMAT_UCHAR) {
      VipsImage* flat = image;
      if (image->Bands == 2 || image->Bands == 4) {
        if (vips_flatten(image, &flat, "background", vips_array_double_newv(3, 255.0, 255.0, 255.0), nullptr) != 0) {
          return VipsError("A part of the mosaic could not be read", part);
        }
        refs.Keep(flat);
      }
      VipsImage* rgb = nullptr;
      if (vips_colourspace(flat, &rgb, VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
        return VipsError("A part of the mosaic could not be read", part);
      }
      VipsImage* bytes = nullptr;
      if (vips_cast(refs.Keep(rgb), &bytes, VIPS_FORMAT_UCHAR, nullptr) != 0) {
        return VipsError("A part of the mosaic could not be read", part);
      }
      image = refs.Keep(bytes);
    }
    if (!images.empty() && (image->Xsize != images.front()->Xsize || image->Ysize != images.front()->Ysize)) {
      return Error{Format("The parts differ in size (%d x %d, not %d x %d like the first)", image->Xsize,
                          image->Ysize, images.front()->Xsize, images.front()->Ysize),
                   part.string()};
    }
    images.push_back(image);
  }
  VipsImage* joined = nullptr;
  if (vips_arrayjoin(images.data(), &joined, static_cast<int>(images.size()), "across", across, nullptr) != 0) {
    return VipsError("The parts of the mosaic could not be joined", parts.front());
  }
  refs.Keep(joined);
  return WriteAsSet(dir, content, viewer, joined->Xsize, joined->Ysize,
                    [&](const fs::path& staging) { return SavePyramid(joined, staging); });
}

}  // namespace tessarik
