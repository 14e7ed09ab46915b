/*
 * Writes a mosaic's zoomable web page folder. WriteWebPage and WriteWebPageFromParts check the
 * target folder and hand WriteAsSet a function that fills a fresh staging folder with the Deep
 * Zoom pyramid. WriteAsSet then adds the cell table script, the HTML page and a copy of the
 * viewer, and swaps the finished folder into the target's place. For part files, PyramidApi loads
 * the libvips reader module once per process, and PartRows feeds its rows to the pyramid writer
 * band by band through two alternating buffers. The only shared state is the loaded module table,
 * guarded by a mutex, and an atomic counter for sibling folder names.
 */
#include "output/WebPage.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>

#include "core/Format.h"
#include "output/DeepZoom.h"
#include "output/PyramidModule.h"

namespace tessarik {

namespace fs = std::filesystem;

namespace {

// These names are also written literally elsewhere: IsEarlierPage looks for index.html and
// mosaic.dzi, and the HTML loads mosaic_cells.js, openseadragon/openseadragon.min.js and
// mosaic_files/, so a change here needs the same change there.
constexpr const char* kPyramidName = "mosaic";
constexpr const char* kCellTableFile = "mosaic_cells.js";
constexpr const char* kViewerFolder = "openseadragon";
constexpr const char* kViewerScript = "openseadragon.min.js";

// The parts reader module, loaded on the first export from parts and kept for the life of the
// process (libvips and GLib cannot be unloaded cleanly). A failed load is tried again at the next
// export.
Result<const TessarikPyramidApi*> PyramidApi() {
  // The lock is held for the whole load, so a concurrent first call waits for the loading one and
  // then sees its table rather than loading a second time.
  static std::mutex mutex;
  static const TessarikPyramidApi* api = nullptr;
  const std::lock_guard<std::mutex> lock(mutex);
  if (api != nullptr) return api;
  const fs::path path = WebPageExporterPath();
  std::error_code ec;
  // Checked before dlopen so that a missing module gets a plain "not installed" message; the
  // error_code makes a failing stat count as missing instead of throwing.
  if (!fs::is_regular_file(path, ec)) {
    return Error{"The web page exporter (its libvips pyramid module) is not installed", path.string()};
  }
  // RTLD_NOW resolves every symbol at load, so a module whose libraries lack a symbol fails here
  // rather than midway through an export; RTLD_LOCAL keeps its symbols out of the global
  // namespace.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = dlerror();
    return Error{std::string("The web page exporter could not be loaded: ") + (reason ? reason : "unknown reason"),
                 path.string()};
  }
  auto entry = reinterpret_cast<TessarikPyramidEntry>(dlsym(module, TESSARIK_PYRAMID_ENTRY));
  const TessarikPyramidApi* found = entry != nullptr ? entry() : nullptr;
  // A missing entry point or another ABI number closes the module again and leaves api null, so
  // the next call tries the load anew.
  if (found == nullptr || found->abi != TESSARIK_PYRAMID_ABI) {
    dlclose(module);
    return Error{"The web page exporter does not belong to this version of the program", path.string()};
  }
  api = found;
  return api;
}

// The module's failure as the program's error: a part's path when a part failed, else `path`.
Error PyramidError(const TessarikPyramidError& error, const fs::path& path, const std::vector<fs::path>& parts = {}) {
  // The part index is range-checked, so -1, or an index beyond the given list, falls back to
  // `path`; e.g. part 2 of four names parts[2], and the join failure (part 0) names the first
  // part.
  const bool onPart = error.part >= 0 && static_cast<size_t>(error.part) < parts.size();
  return Error{error.message, onPart ? parts[static_cast<size_t>(error.part)].string() : path.string()};
}

// The joined parts as the pyramid writer reads them, into two band buffers in turn: the tiles of
// one band are written while the next is decoded. Each row is read once through the module; the
// rows a band shares with the one before (the tiles' overlap) are copied over.
class PartRows : public PyramidRows {
 public:
  // Neither the module's parts handle nor `paths` is owned: the caller must keep both alive and
  // close the handle after the pyramid is written.
  PartRows(const TessarikPyramidApi& api, TessarikPyramidParts* parts, int width, int height,
           const std::vector<fs::path>& paths)
      : api_(api), parts_(parts), width_(width), height_(height), paths_(paths) {
    // Each buffer holds kBandRows rows of width × 4 bytes; with 256-pixel tiles overlapping by 1,
    // that is 258 rows, about 10 MB per buffer for a picture 10000 pixels wide. Rows relies on no
    // request being longer than this.
    for (std::vector<uint8_t>& band : bands_) band.resize(kBandRows * Stride());
  }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // Rows writes the buffer not handed out last time, so the pointers from one call stay valid
  // through the next call and are overwritten only by the call after it.
  int BandsKept() const override { return 2; }
  Status Rows(int y, int count, const uint8_t** rows) override {
    const size_t stride = Stride();
    const std::vector<uint8_t>& before = bands_[next_ ^ 1];
    std::vector<uint8_t>& band = bands_[next_];
    // Rows y ... held by the band before are copied; the rest are read after them.
    const int kept = std::clamp(first_ + count_ - y, 0, count);
    if (kept > 0) {
      std::memcpy(band.data(), before.data() + static_cast<size_t>(y - first_) * stride,
                  static_cast<size_t>(kept) * stride);
    }
    if (kept < count) {
      TessarikPyramidError error{};
      if (api_.read_rows(parts_, y + kept, count - kept, band.data() + static_cast<size_t>(kept) * stride, stride,
                         &error) != 0) {
        // The module reports out-of-order or failed reads; the error names the failing part file
        // when the module gave one, else the first part.
        return PyramidError(error, paths_.front(), paths_);
      }
    }
    // Recorded and the buffer flipped only after a successful read, so a failed call leaves the
    // previous band as the overlap source.
    first_ = y;
    count_ = count;
    for (int k = 0; k < count; ++k) rows[k] = band.data() + static_cast<size_t>(k) * stride;
    next_ ^= 1;
    return Ok();
  }

 private:
  // A band is one tile row plus the overlap above and below it.
  static constexpr size_t kBandRows = kDeepZoomTileSize + 2 * kDeepZoomOverlap;
  size_t Stride() const { return static_cast<size_t>(width_) * 4; }
  const TessarikPyramidApi& api_;
  TessarikPyramidParts* parts_;
  int width_, height_;
  const std::vector<fs::path>& paths_;
  std::vector<uint8_t> bands_[2];
  int next_ = 0;  // the buffer the next band goes into
  int first_ = 0, count_ = 0;  // the rows of the band before
};

// The pyramid of `rows` in the staging folder; a stop gives kWebPageStopped.
Status WritePyramid(PyramidRows& rows, const fs::path& staging, const WebPageStop& stop) {
  Status written = WriteDeepZoom(rows, staging / kPyramidName, stop);
  // The pyramid writer's stop, recognised by its message text, becomes kWebPageStopped so that
  // callers of this file can compare against the one constant.
  if (!written && written.error().message == kDeepZoomStopped) return Error{kWebPageStopped, ""};
  return written;
}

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

// Escapes the characters that matter in element text and quoted attributes; used for the page
// title.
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
  // For "out/page/" the normalised path keeps an empty file name, and parent_path yields
  // "out/page".
  if (folder.filename().empty()) folder = folder.parent_path();
  return folder;
}

fs::path ParentOf(const fs::path& folder) {
  // A bare name such as "page" has no parent, so its folder is the current directory.
  return folder.has_parent_path() ? folder.parent_path() : fs::path(".");
}

// A fresh name beside the page's folder: ".NAME.KIND-PID-N".
fs::path SiblingName(const fs::path& folder, const char* kind) {
  // The process id and the counter keep names apart across processes and threads; e.g. the first
  // "tmp" name for "out/page" in process 4321 is "out/.page.tmp-4321-1", hidden by its leading
  // dot.
  static std::atomic<int> counter{0};
  return ParentOf(folder) / Format(".%s.%s-%d-%d", folder.filename().c_str(), kind, static_cast<int>(getpid()),
                                   counter.fetch_add(1) + 1);
}

bool IsEarlierPage(const fs::path& folder) {
  std::error_code ec;
  // These two files are what mark a folder as an earlier page that may be replaced; any stat error
  // counts as not found.
  return fs::is_regular_file(folder / "index.html", ec) && fs::is_regular_file(folder / "mosaic.dzi", ec);
}

Status WriteText(const fs::path& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return Error{"The web page could not be written", path.string()};
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose is checked as well, since buffered data may fail to reach the file only when it is
  // flushed at close.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) return Error{"The web page could not be written", path.string()};
  return Ok();
}

Status CopyViewer(const fs::path& viewer, const fs::path& into) {
  if (!fs::is_regular_file(viewer / kViewerScript)) {
    return Error{"The web page's viewer (OpenSeadragon) is not installed; it belongs in", viewer.string()};
  }
  std::error_code ec;
  // The staging folder is new, so the viewer's copy has no existing files to clash with.
  fs::copy(viewer, into / kViewerFolder, fs::copy_options::recursive, ec);
  if (ec) return Error{"The web page's viewer could not be copied: " + ec.message(), (into / kViewerFolder).string()};
  return Ok();
}

// The page, from a function that fills the staging folder with the pyramid.
template <typename MakePyramid>
Status WriteAsSet(const fs::path& dir, const WebPageContent& content, const fs::path& viewer, int width, int height,
                  MakePyramid&& makePyramid) {
  // The viewer is checked before the staging folder exists, so a missing viewer leaves nothing
  // behind; CopyViewer checks again later.
  if (Status checked = CheckWebPageFolder(dir); !checked) return checked;
  const fs::path folder = PageFolder(dir);
  if (!fs::is_regular_file(viewer / kViewerScript)) {
    return Error{"The web page's viewer (OpenSeadragon) is not installed; it belongs in", viewer.string()};
  }
  const fs::path staging = SiblingName(folder, "tmp");
  std::error_code ec;
  // create_directory returns false without an error when the name already exists, hence the "it
  // exists" reason.
  if (!fs::create_directory(staging, ec) || ec) {
    return Error{"The web page's folder could not be made: " + (ec ? ec.message() : std::string("it exists")),
                 staging.string()};
  }
  // Every failure after this point removes the staging folder; errors from that removal are
  // ignored.
  auto fail = [&](Error error) -> Status {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    return error;
  };
  // The pyramid goes first: it is the long step and the one a stop can end, so nothing else is
  // written for nothing.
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
  // An existing empty folder is left for rename to replace directly; only a non-empty one (an
  // earlier page, as the check allowed) is moved aside.
  if (fs::exists(folder, ec) && !fs::is_empty(folder, ec)) {
    aside = SiblingName(folder, "old");
    fs::rename(folder, aside, ec);
    if (ec) return fail(Error{"The earlier web page could not be replaced: " + ec.message(), folder.string()});
  }
  fs::rename(staging, folder, ec);
  if (ec) {
    // The reason is kept before `ec` is reused by the restoring rename; a failure of that restore
    // is not reported.
    const std::string reason = ec.message();
    if (!aside.empty()) fs::rename(aside, folder, ec);
    return fail(Error{"The web page could not be put in place: " + reason, folder.string()});
  }
  // Removing the old page happens after success; if it fails, the result is still Ok and the
  // ".old" folder stays beside the page.
  if (!aside.empty()) fs::remove_all(aside, ec);
  return Ok();
}

}  // namespace

std::string WebCellTableScript(const WebPageContent& content, int width, int height) {
  std::map<std::string, int> nameIndex;
  std::string names;
  std::string cells;
  // About 32 bytes per cell is reserved for the text of one cell array.
  cells.reserve(content.cells.size() * 32);
  for (const WebCell& cell : content.cells) {
    int index = -1;
    if (!cell.name.empty()) {
      // emplace keeps an existing entry, so a repeated name reuses its index: names "a", "b", "a"
      // give indices 0, 1, 0 and the list ["a","b"]. Unnamed cells get -1.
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
    // The search resumes after the inserted value, so a value that contains the key is not
    // replaced again: a title of "@TITLE@" comes out as itself.
    for (size_t at = html.find(key); at != std::string::npos; at = html.find(key, at + value.size())) {
      html.replace(at, key.size(), value);
    }
  };
  // Only the title needs escaping; the other values are decimal numbers.
  replace("@TITLE@", HtmlText(title));
  replace("@WIDTH@", std::to_string(width));
  replace("@HEIGHT@", std::to_string(height));
  replace("@OVERLAP@", std::to_string(kDeepZoomOverlap));
  replace("@TILE@", std::to_string(kDeepZoomTileSize));
  return html;
}

Status CheckWebPageFolder(const fs::path& dir) {
  // An empty path is refused before PageFolder, which would otherwise turn it into a folder name.
  if (dir.empty()) return Error{"No folder was given for the web page", ""};
  const fs::path folder = PageFolder(dir);
  const fs::path parent = ParentOf(folder);
  std::error_code ec;
  // Only the parent must already exist; the page folder itself is made by renaming the staging
  // folder into place.
  if (!fs::is_directory(parent, ec)) {
    return Error{"The web page's folder cannot be made: the folder it belongs in does not exist", parent.string()};
  }
  if (fs::exists(folder, ec)) {
    if (!fs::is_directory(folder, ec)) return Error{"The web page's folder is a file", folder.string()};
    // A non-empty folder is accepted only when it holds an earlier page, which WriteAsSet moves
    // aside and deletes.
    if (!fs::is_empty(folder, ec) && !IsEarlierPage(folder)) {
      return Error{"The folder holds other files and no earlier web page; choose a new or empty folder",
                   folder.string()};
    }
  }
  // Write and search permission on the parent is needed because the staging and set-aside folders
  // are made there and both renames happen in it.
  if (access(parent.c_str(), W_OK | X_OK) != 0) {
    return Error{"The web page's folder cannot be written in", parent.string()};
  }
  return Ok();
}

Status WriteWebPage(const fs::path& dir, const Bitmap32& picture, const WebPageContent& content, const fs::path& viewer,
                    const WebPageStop& stop) {
  // An empty picture is refused before any folder work.
  if (picture.Empty()) return Error{"There is no mosaic to export", ""};
  if (Status checked = CheckWebPageFolder(dir); !checked) return checked;
  return WriteAsSet(dir, content, viewer, picture.Width(), picture.Height(), [&](const fs::path& staging) -> Status {
    BitmapRows rows(picture);
    return WritePyramid(rows, staging, stop);
  });
}

Status WriteWebPageFromParts(const fs::path& dir, const std::vector<fs::path>& parts, int across,
                             const WebPageContent& content, const fs::path& viewer, const WebPageStop& stop) {
  // The same grid rule as the module's, checked first so that bad input never loads the module:
  // six parts with across 4 leave 2 over and are refused.
  if (parts.empty() || across < 1 || parts.size() % static_cast<size_t>(across) != 0) {
    return Error{"The parts do not form a full grid", ""};
  }
  if (Status checked = CheckWebPageFolder(dir); !checked) return checked;
  Result<const TessarikPyramidApi*> api = PyramidApi();
  if (!api) return api.error();
  // The strings are kept in their own vector so the c_str pointers passed to open_parts stay valid
  // for the call.
  std::vector<std::string> names;
  std::vector<const char*> paths;
  names.reserve(parts.size());
  for (const fs::path& part : parts) names.push_back(part.string());
  for (const std::string& name : names) paths.push_back(name.c_str());
  TessarikPyramidError error{};
  int width = 0, height = 0;
  TessarikPyramidParts* joined =
      (*api)->open_parts(paths.data(), static_cast<int>(paths.size()), across, &width, &height, &error);
  if (joined == nullptr) return PyramidError(error, parts.front(), parts);
  const Status written = WriteAsSet(dir, content, viewer, width, height, [&](const fs::path& staging) -> Status {
    PartRows rows(**api, joined, width, height, parts);
    return WritePyramid(rows, staging, stop);
  });
  (*api)->close_parts(joined);
  return written;
}

fs::path WebPageExporterPath() {
  std::error_code ec;
  // When the link cannot be read, the check beside the program is skipped, and the installed path
  // is built from an empty program path, i.e. relative to the current directory.
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  const fs::path beside = program.parent_path() / TESSARIK_WEB_MODULE_FILE;
  if (!ec && fs::is_regular_file(beside, ec)) return beside;
  return (program.parent_path() / ".." / TESSARIK_WEB_MODULE_DIR / TESSARIK_WEB_MODULE_FILE).lexically_normal();
}

Status CheckWebPageExporter() {
  // Succeeds at once when the module is already loaded; otherwise it performs the same load an
  // export from parts would.
  Result<const TessarikPyramidApi*> api = PyramidApi();
  if (!api) return api.error();
  return Ok();
}

const char* const kWebPageStopped = "The web page's export was stopped; the folder was left as it was";

}  // namespace tessarik
