// Loading a library: its list, then its data file or, when there is none, the data computed from
// its pictures.
//
// Computing may spread decoding and measuring over worker threads. Workers take list positions in
// increasing order and only fill their own result slot; the calling thread consumes the slots in
// list order and does everything else (numbering tiles, the run log, the progress window, serving
// the host, the cancel test), so the result is the one the sequential order gives.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/Arith.h"
#include "core/Format.h"
#include "job/Progress.h"
#include "imaging/ColorChart.h"
#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"
#include "job/BuildPipeline.h"
#include "job/LibraryLoad.h"
#include "library/LibraryMgt.h"
#include "job/Program.h"

namespace tessarik {

namespace fs = std::filesystem;

namespace {

constexpr int kTxtLibraryWord = 115;
constexpr int kTxtComputingStatus = 184;
constexpr int kTxtLoadingStatus = 185;
constexpr int kTxtComputingProgress = 232;
constexpr int kTxtMeasuringStep = 235;

// Pictures narrower or lower than this are left out of a library.
constexpr int kMinPictureSide = 16;
// JPEG pictures are decoded at the smallest scale that keeps both sides (so the shorter side) at
// least this large: the blocks are sampled on an 8 × 8 grid, so more pixels change nothing that
// matters, and a 4000 × 3000 photo decodes at 1/8.
constexpr int kDecodeMinSide = 256;

// What examining one picture of the list gives.
struct Examined {
  bool accepted = false;  // it loads as a picture of at least 16 × 16 pixels
  bool measured = false;  // MeasureBlocks could read its pixels
  BlockMeasurement measurement;
};

// The whole file into `bytes` (whose capacity is reused from picture to picture). False when it
// cannot be read.
bool ReadFileInto(const std::string& path, std::vector<uint8_t>& bytes) {
  // Not blocking: a named pipe in a list would wait for a writer for ever. fstat then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (ok) {
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (ok && done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += static_cast<size_t>(n);
    }
  }
  ::close(fd);
  return ok;
}

// Loads, crops to the cell aspect and measures one picture. Touches nothing shared: workers run
// it, each with its own file buffer.
Examined ExaminePicture(const std::string& path, float cellAspect, std::vector<uint8_t>& fileBuffer) {
  Examined e;
  try {
    if (!ReadFileInto(path, fileBuffer)) return e;
    Result<DecodedPicture> decoded = ReadPictureFromMemory(fileBuffer.data(), fileBuffer.size(), path,
                                                           ReadOptions{kDecodeMinSide, kDecodeMinSide});
    if (!decoded) return e;
    // A picture decoded at a reduced scale has both sides of at least 256 pixels, and so had its
    // file; one decoded at full scale shows its own size. Either way this judges the file's size.
    const Bitmap32& full = decoded->picture;
    if (full.Width() < kMinPictureSide || full.Height() < kMinPictureSide) return e;
    Bitmap24 picture = ToBitmap24(full);
    decoded->picture = Bitmap32();
    CropToAspect(picture, cellAspect, Resampler::Nearest);
    e.accepted = true;
    e.measured = MeasureBlocks(picture, e.measurement);
  } catch (const std::exception&) {
    // Too large for the memory left (or otherwise unusable): treated like a picture that does not
    // load. Nothing may escape a worker thread.
    e = Examined{};
  }
  return e;
}

// Examines the pictures of a list on worker threads, ahead of the calling thread, which takes the
// results in list order.
class ExaminePool {
 public:
  ExaminePool(const std::vector<std::string>& paths, int count, float cellAspect, int threads)
      : paths_(paths), count_(count), aspect_(cellAspect), results_(count + 1), done_(count + 1, 0) {
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  }
  ~ExaminePool() {
    stop_.store(true);
    for (std::thread& t : workers_) t.join();
  }
  ExaminePool(const ExaminePool&) = delete;
  ExaminePool& operator=(const ExaminePool&) = delete;

  // The result of list position k (1..count), waiting for it if a worker is still busy with it.
  Examined Take(int k) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return done_[k] != 0; });
    return results_[k];
  }

 private:
  void Work() {
    std::vector<uint8_t> fileBuffer;
    while (!stop_.load()) {
      const int k = next_.fetch_add(1);
      if (k > count_) return;
      Examined e = ExaminePicture(paths_[k], aspect_, fileBuffer);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        results_[k] = e;
        done_[k] = 1;
      }
      ready_.notify_all();
    }
  }

  const std::vector<std::string>& paths_;
  const int count_;
  const float aspect_;
  std::vector<Examined> results_;
  std::vector<char> done_;
  std::atomic<int> next_{1};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::thread> workers_;
};

void ShowLibraryName(Program& program, const std::string& listFileName) {
  program.controls.info.LibPanel.caption = " " + program.Txt(kTxtLibraryWord) + ": " + LibraryName(listFileName);
}

// A load that did not complete: the current library is still the previous one.
void RestoreAfterFailedLoad(Program& program) {
  if (program.library.name.empty())
    program.controls.info.LibPanel.caption.clear();
  else
    ShowLibraryName(program, program.library.name);
  SetStatus(program, program.Txt(kTxtReady), false);
}

// Computes the block arrays and the luminance index of `library` from its pictures. Pictures that
// do not load or are smaller than 16 × 16 leave the library (and its list file). When the
// user pressed the progress window's stop button, Cancelled is returned and nothing is written.
Result<LibraryLoad> ComputeLibraryData(Program& program, TileLibrary& library, const ComputeOptions& options) {
  const int listed = library.TileCount;
  ProgressOpen(program, program.Txt(kTxtComputingProgress), listed);
  ProgressSetStepText(program, program.Txt(kTxtMeasuringStep) + "...");
  SetStatus(program, program.Txt(kTxtComputingStatus), true);

  const float aspect = program.settings.cellAspect;
  int threads = options.threads > 0 ? options.threads : static_cast<int>(std::thread::hardware_concurrency());
  threads = std::clamp(threads, 1, std::max(listed, 1));
  std::unique_ptr<ExaminePool> pool;
  if (threads > 1) pool = std::make_unique<ExaminePool>(library.TilePaths, listed, aspect, threads);

  std::vector<uint8_t> fileBuffer;  // the calling thread's, when it examines the pictures itself
  std::vector<std::string> acceptedPaths(1);
  std::vector<BlockSignature> blocks(1);
  std::vector<int> luminance(1, 0);
  for (int k = 1; k <= listed; ++k) {
    const std::string& path = library.TilePaths[k];
    const Examined e = pool ? pool->Take(k) : ExaminePicture(path, aspect, fileBuffer);
    if (!e.accepted) continue;
    acceptedPaths.push_back(path);
    blocks.push_back(e.measurement.blocks);
    luminance.push_back(e.measurement.luminance);
    if (!e.measured) program.job.runLog.push_back("ERROR: corrupt picture \"" + path + "\"");
    if (k % 10 == 0) ProgressSetPosition(program, k);
    program.host.ProcessMessages();
    if (!program.job.running) {
      pool.reset();
      ProgressClose(program);
      return LibraryLoad::Cancelled;
    }
  }
  pool.reset();

  const int accepted = static_cast<int>(acceptedPaths.size()) - 1;
  if (accepted < listed) {
    Status rewritten = WriteListFile(ListFilePath(program.folders, library.name),
                                     std::vector<std::string>(acceptedPaths.begin() + 1, acceptedPaths.end()));
    if (!rewritten) {
      ProgressClose(program);
      return rewritten.error();
    }
  }
  library.TilePaths = std::move(acceptedPaths);
  library.SizeArrays(accepted);
  library.blocks = std::move(blocks);
  BuildLumIndex(library, luminance);
  Status written = WriteLibraryData(program.folders, library);
  ProgressClose(program);
  if (!written) return written.error();
  return LibraryLoad::Loaded;
}

}  // namespace

Result<TileLibrary> LoadLibraryList(Program& program, const std::string& listFileName) {
  const std::string fileName = ListFileName(listFileName);
  SetStatus(program, program.Txt(kTxtLoadingStatus), true);
  ShowLibraryName(program, fileName);
  Result<std::vector<std::string>> lines = ReadListFile(ListFilePath(program.folders, fileName));
  if (!lines) {
    RestoreAfterFailedLoad(program);
    return lines.error();
  }
  TileLibrary library;
  library.name = fileName;
  const int n = static_cast<int>(lines->size());
  library.TilePaths.reserve(n + 1);
  library.TilePaths.emplace_back();
  for (std::string& line : *lines) library.TilePaths.push_back(std::move(line));
  library.SizeArrays(n);
  SetStatus(program, program.Txt(kTxtReady), false);
  return library;
}

Result<LibraryLoad> LoadLibraryData(Program& program, TileLibrary&& incoming, const ComputeOptions& options) {
  Result<bool> read = ReadLibraryData(program.folders, incoming);
  if (!read) {
    RestoreAfterFailedLoad(program);
    return read.error();
  }
  if (!*read) {
    Result<LibraryLoad> computed = ComputeLibraryData(program, incoming, options);
    if (!computed || *computed == LibraryLoad::Cancelled) {
      RestoreAfterFailedLoad(program);
      return computed;
    }
    SetStatus(program, program.Txt(kTxtReady), false);
  }
  program.library = std::move(incoming);
  // The arrays hold the library's own tiles again, not tiles cut from a source.
  program.job.libraryReload = false;
  ShowLibraryName(program, program.library.name);
  UpdateLibraryChart(program);
  return LibraryLoad::Loaded;
}


void UpdateLibraryChart(Program& program) {
  program.window.libraryChart = DrawColorChart(TileMeanColours(program.library), program.window.sourceChartSize);
}

Result<LibraryLoad> LoadLibrary(Program& program, const std::string& listFileName, const ComputeOptions& options) {
  Result<TileLibrary> list = LoadLibraryList(program, listFileName);
  Result<LibraryLoad> loaded = list ? LoadLibraryData(program, std::move(*list), options)
                                    : Result<LibraryLoad>(list.error());
  if (!loaded) ShowError(program.host, loaded.error());
  return loaded;
}

Result<LibraryInfo> CreateLibraryFromFolder(Program& program, const fs::path& folder, const std::string& name,
                                            const CreateOptions& options) {
  const std::string libraryName = LibraryName(name);
  if (libraryName.empty() || libraryName == "." || libraryName == ".." ||
      libraryName.find('/') != std::string::npos || libraryName.find('\0') != std::string::npos)
    return Error{"A library name must not be empty nor hold \"/\"", name};
  const std::string listFileName = ListFileName(libraryName);
  const fs::path listFile = ListFilePath(program.folders, listFileName);
  std::error_code ec;
  if (fs::exists(listFile, ec) && !options.replace)
    return Error{"A library of that name exists already", libraryName};

  Result<std::vector<std::string>> pictures = FolderPictures(folder, options.subfolders);
  if (!pictures) return pictures.error();
  if (pictures->empty()) return Error{"The folder holds no JPEG or BMP pictures", folder.string()};
  if (static_cast<int>(pictures->size()) > kMaxLibraryTiles)
    return Error{Format("The folder holds %d pictures, more than a library may hold (%d)",
                        static_cast<int>(pictures->size()), kMaxLibraryTiles),
                 folder.string()};

  fs::create_directories(program.folders.libraries, ec);
  // The data file of an earlier library of that name belongs to its old list.
  const fs::path dataFile = DataFilePath(program.folders, listFileName);
  if (fs::exists(dataFile, ec) && !fs::remove(dataFile, ec))
    return Error{"The old data file of the library cannot be deleted: " + ec.message(), dataFile.string()};
  Status written = WriteListFile(listFile, *pictures);
  if (!written) return written.error();

  Result<TileLibrary> list = LoadLibraryList(program, listFileName);
  if (!list) return list.error();
  Result<LibraryLoad> loaded = LoadLibraryData(program, std::move(*list), options.compute);
  if (!loaded) return loaded.error();
  if (*loaded == LibraryLoad::Cancelled)
    return Error{"Computing the library data was cancelled; it is computed when the library is next loaded",
                 listFile.string()};
  return GetLibraryInfo(program.folders, listFileName);
}

}  // namespace tessarik
