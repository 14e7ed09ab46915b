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
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "core/Arith.h"
#include "core/Format.h"
#include "job/Progress.h"
#include "imaging/ColorChart.h"
#include "imaging/Functions32.h"
#include "imaging/PictureIO.h"
#include "job/RunFrame.h"
#include "job/LibraryLoad.h"
#include "library/LibraryCreation.h"
#include "library/LibraryMgt.h"
#include "job/Program.h"
#include "job/RunLog.h"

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
// How often a library locked by another program is tried again.
constexpr std::chrono::milliseconds kLockPollInterval{100};

// What examining one picture of the list gives.
struct Examined {
  bool accepted = false;  // it loads as a picture of at least 16 × 16 pixels
  bool measured = false;  // MeasureBlocks could read its pixels
  bool missing = false;   // not accepted because there is no file at its path
  std::string problem;    // why it was not accepted, as the run log says it
  BlockMeasurement measurement;
};

// Why a picture file could not be read, as the run log says it.
std::string ReadProblem(int errorNumber) {
  if (errorNumber == ENOENT || errorNumber == ENOTDIR) return "not found";
  return std::string("cannot be read: ") + std::strerror(errorNumber);
}

// A message of the picture reader as a phrase inside a log line: "The file is not ..." -> "the
// file is not ...".
std::string AsPhrase(std::string message) {
  if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z') message[0] = static_cast<char>(message[0] - 'A' + 'a');
  return message;
}

// The whole file into `bytes` (whose capacity is reused from picture to picture). An empty text, or
// why it cannot be read.
std::string ReadFileInto(const std::string& path, std::vector<uint8_t>& bytes, bool& missing) {
  // Not blocking: a named pipe in a list would wait for a writer for ever. fstat then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    missing = errno == ENOENT || errno == ENOTDIR;
    return ReadProblem(errno);
  }
  struct stat info;
  std::string problem;
  if (::fstat(fd, &info) != 0) problem = ReadProblem(errno);
  else if (!S_ISREG(info.st_mode)) problem = "not a file";
  if (problem.empty()) {
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (problem.empty() && done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) problem = ReadProblem(errno);
      else if (n == 0) problem = "cannot be read: the file ended early";
      else done += static_cast<size_t>(n);
    }
  }
  ::close(fd);
  return problem;
}

// Loads, crops to the cell aspect and measures one picture. Touches nothing shared: workers run
// it, each with its own file buffer.
Examined ExaminePicture(const std::string& path, float cellAspect, std::vector<uint8_t>& fileBuffer) {
  Examined e;
  try {
    e.problem = ReadFileInto(path, fileBuffer, e.missing);
    if (!e.problem.empty()) return e;
    Result<DecodedPicture> decoded = ReadPictureFromMemory(fileBuffer.data(), fileBuffer.size(), path,
                                                           ReadOptions{kDecodeMinSide, kDecodeMinSide});
    if (!decoded) {
      e.problem = AsPhrase(decoded.error().message);
      return e;
    }
    // A picture decoded at a reduced scale has both sides of at least 256 pixels, and so had its
    // file; one decoded at full scale shows its own size. Either way this judges the file's size.
    const Bitmap32& full = decoded->picture;
    if (full.Width() < kMinPictureSide || full.Height() < kMinPictureSide) {
      e.problem = Format("%d x %d pixels, smaller than %d x %d", full.Width(), full.Height(), kMinPictureSide,
                         kMinPictureSide);
      return e;
    }
    Bitmap24 picture = ToBitmap24(full);
    decoded->picture = Bitmap32();
    CropToAspect(picture, cellAspect, Resampler::Nearest);
    e.accepted = true;
    e.measured = MeasureBlocks(picture, e.measurement);
  } catch (const std::exception&) {
    // Too large for the memory left (or otherwise unusable): treated like a picture that does not
    // load. Nothing may escape a worker thread.
    e = Examined{};
    e.problem = "too large for the memory available";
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

// The lock of a library for writing its files. While another program holds it, the progress window
// says so and this waits, serving the host, until the lock is free (a lock) or the user presses
// the stop button (nullopt).
Result<std::optional<LibraryLock>> WaitForLibraryLock(Program& program, const std::string& listFileName) {
  LibraryLock lock;
  Result<LibraryLock::Attempt> attempt = lock.TryLock(program.folders, listFileName);
  if (!attempt) return attempt.error();
  if (*attempt == LibraryLock::Attempt::Taken) return std::optional<LibraryLock>(std::move(lock));

  ProgressOpen(program, Format("Waiting for another program that is working on library %s",
                               LibraryName(listFileName).c_str()), 0);
  for (;;) {
    program.host.ProcessMessages();
    if (!program.status.running) {
      ProgressClose(program);
      return std::optional<LibraryLock>();
    }
    attempt = lock.TryLock(program.folders, listFileName);
    if (!attempt || *attempt == LibraryLock::Attempt::Taken) break;
    std::this_thread::sleep_for(kLockPollInterval);
  }
  ProgressClose(program);
  if (!attempt) return attempt.error();
  return std::optional<LibraryLock>(std::move(lock));
}

// A picture the computation leaves out, and why.
struct DroppedPicture {
  std::string path;
  std::string problem;
  bool missing = false;
};

// Whether the user agrees that `missing` pictures that were not found leave the library for good
// (the question's default answer keeps them).
bool ConfirmLeavingOutMissingPictures(Program& program, const TileLibrary& library, int missing,
                                      const std::string& example) {
  ProgressClose(program);
  const std::string question = Format(program.texts.Own(OwnText::MissingPicturesQuestion).c_str(), missing,
                                      library.TileCount, LibraryName(library.name).c_str(), example.c_str());
  return program.host.ShowMessage(question, MessageIcon::Warning, MessageButtons::YesNoDefaultNo) ==
         MessageAnswer::Yes;
}

// Computes the block arrays and the luminance index of `library` from its pictures. Pictures that
// do not load or are smaller than 16 × 16 leave the record's list (`listChanged` then says that
// its list file is to be written again); the run log names each and why. A list with no usable
// picture is refused, and one whose pictures are mostly not found loses them only when the user
// agrees. Nothing is written here: the caller writes the list and data files together. When the
// user pressed the progress window's stop button, Cancelled is returned.
Result<LibraryLoad> ComputeLibraryData(Program& program, TileLibrary& library, const ComputeOptions& options,
                                       bool& listChanged) {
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
  std::vector<DroppedPicture> dropped;
  std::vector<std::string> acceptedPaths(1);
  std::vector<BlockSignature> blocks(1);
  std::vector<int> luminance(1, 0);
  for (int k = 1; k <= listed; ++k) {
    const std::string& path = library.TilePaths[k];
    const Examined e = pool ? pool->Take(k) : ExaminePicture(path, aspect, fileBuffer);
    if (!e.accepted) {
      dropped.push_back({path, e.problem, e.missing});
      continue;
    }
    acceptedPaths.push_back(path);
    blocks.push_back(e.measurement.blocks);
    luminance.push_back(e.measurement.luminance);
    if (!e.measured) program.job.runLog.push_back("ERROR: corrupt picture \"" + path + "\"");
    if (k % 10 == 0) ProgressSetPosition(program, k);
    program.host.ProcessMessages();
    if (!program.status.running) {
      pool.reset();
      ProgressClose(program);
      return LibraryLoad::Cancelled;
    }
  }
  pool.reset();

  const std::string libraryName = LibraryName(library.name);
  for (const DroppedPicture& d : dropped)
    program.job.runLog.push_back(Format("Left out of library %s: \"%s\" (%s)", libraryName.c_str(), d.path.c_str(),
                                        d.problem.c_str()));
  const int accepted = static_cast<int>(acceptedPaths.size()) - 1;
  const fs::path listFile = ListFilePath(program.folders, library.name);
  if (accepted == 0) {
    ProgressClose(program);
    if (listed == 0) return Error{"The library names no pictures", listFile.string()};
    return Error{Format("None of the %d pictures of the library can be used (the first, \"%s\": %s); its list "
                        "was left as it is",
                        listed, dropped.front().path.c_str(), dropped.front().problem.c_str()),
                 listFile.string()};
  }
  // More than half of the pictures not found looks like a disk that is not there rather than
  // pictures gone for good.
  const auto isMissing = [](const DroppedPicture& d) { return d.missing; };
  const int missing = static_cast<int>(std::count_if(dropped.begin(), dropped.end(), isMissing));
  if (2 * missing > listed &&
      !ConfirmLeavingOutMissingPictures(program, library, missing,
                                        std::find_if(dropped.begin(), dropped.end(), isMissing)->path)) {
    return Error{Format("The library was not loaded and its list was left as it is: %d of its %d pictures were not "
                        "found",
                        missing, listed),
                 listFile.string()};
  }
  listChanged = accepted < listed;
  library.TilePaths = std::move(acceptedPaths);
  library.SizeArrays(accepted);
  library.blocks = std::move(blocks);
  BuildLumIndex(library, luminance);
  ProgressClose(program);
  return LibraryLoad::Loaded;
}

// The list's lines again, for a library whose files another program may have written meanwhile.
Status RereadLibraryList(const Folders& folders, TileLibrary& library) {
  Result<std::vector<std::string>> lines = ReadListFile(ListFilePath(folders, library.name));
  if (!lines) return lines.error();
  const std::vector<std::string> known(library.TilePaths.begin() + 1, library.TilePaths.end());
  if (*lines == known) return Ok();
  library.TilePaths.assign(1, std::string());
  for (std::string& line : *lines) library.TilePaths.push_back(std::move(line));
  library.SizeArrays(static_cast<int>(lines->size()));
  return Ok();
}

// LoadLibraryData; `held` is the library's lock when the caller has it already. A library being
// created (`creating`) has no files yet, or an old library's that it is to replace: its data is
// computed, and its list and data files are written together.
Result<LibraryLoad> LoadLibraryDataLocked(Program& program, TileLibrary&& incoming, const ComputeOptions& options,
                                          const LibraryLock* held, bool creating = false) {
  Result<bool> read = creating ? Result<bool>(false) : ReadLibraryData(program.folders, incoming);
  if (!read) {
    RestoreAfterFailedLoad(program);
    return read.error();
  }
  if (!*read) {
    // Computing writes the library's files: only under its lock.
    std::optional<LibraryLock> lock;
    if (held == nullptr) {
      Result<std::optional<LibraryLock>> locked = WaitForLibraryLock(program, incoming.name);
      if (!locked || !*locked) {
        RestoreAfterFailedLoad(program);
        if (!locked) return locked.error();
        return LibraryLoad::Cancelled;
      }
      lock = std::move(**locked);
      // Another program may have computed the data (and rewritten the list) while the lock was
      // not ours: its files are read rather than computed again.
      Status reread = RereadLibraryList(program.folders, incoming);
      if (reread) {
        read = ReadLibraryData(program.folders, incoming);
        if (!read) reread = read.error();
      }
      if (!reread) {
        RestoreAfterFailedLoad(program);
        return reread.error();
      }
    }
    if (!*read) {
      bool listChanged = false;
      Result<LibraryLoad> computed = ComputeLibraryData(program, incoming, options, listChanged);
      if (!computed || *computed == LibraryLoad::Cancelled) {
        RestoreAfterFailedLoad(program);
        return computed;
      }
      Status written = WriteLibraryFiles(program.folders, incoming, creating || listChanged);
      if (!written) {
        RestoreAfterFailedLoad(program);
        return written.error();
      }
      SetStatus(program, program.Txt(kTxtReady), false);
    }
  }
  program.library = std::move(incoming);
  // The arrays hold the library's own tiles again, not tiles cut from a source.
  program.job.libraryReload = false;
  ShowLibraryName(program, program.library.name);
  UpdateLibraryChart(program);
  return LibraryLoad::Loaded;
}

// A record of the library `fileName` naming `lines`, its arrays sized for them.
TileLibrary ListedLibrary(const std::string& fileName, std::vector<std::string> lines) {
  TileLibrary library;
  library.name = fileName;
  const int n = static_cast<int>(lines.size());
  library.TilePaths.reserve(n + 1);
  library.TilePaths.emplace_back();
  for (std::string& line : lines) library.TilePaths.push_back(std::move(line));
  library.SizeArrays(n);
  return library;
}

}  // namespace

Result<TileLibrary> LoadLibraryList(Program& program, const std::string& listFileName) {
  if (Status checked = CheckLibraryName(listFileName); !checked) return checked.error();
  const std::string fileName = ListFileName(listFileName);
  SetStatus(program, program.Txt(kTxtLoadingStatus), true);
  ShowLibraryName(program, fileName);
  Result<std::vector<std::string>> lines = ReadListFile(ListFilePath(program.folders, fileName));
  if (!lines) {
    RestoreAfterFailedLoad(program);
    return lines.error();
  }
  TileLibrary library = ListedLibrary(fileName, std::move(*lines));
  SetStatus(program, program.Txt(kTxtReady), false);
  return library;
}

Result<LibraryLoad> LoadLibraryData(Program& program, TileLibrary&& incoming, const ComputeOptions& options) {
  return LoadLibraryDataLocked(program, std::move(incoming), options, nullptr);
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
  if (Status checked = CheckLibraryName(name); !checked) return checked.error();
  if (!options.replace && !FindLibraryIgnoringCase(program.folders, name).empty())
    return Error{"A library of that name exists already", LibraryName(name)};
  Result<std::vector<std::string>> pictures = FolderPictures(folder, options.subfolders);
  if (!pictures) return pictures.error();
  if (pictures->empty()) return Error{"The folder holds no JPEG or BMP pictures", folder.string()};
  return CreateLibraryFromList(program, name, *pictures, options);
}

Result<LibraryInfo> CreateLibraryFromList(Program& program, const std::string& name,
                                          const std::vector<std::string>& listed, const CreateOptions& options) {
  if (Status checked = CheckLibraryName(name); !checked) return checked.error();
  // Empty files hold no picture: beyond the limit they do not count against it.
  std::vector<std::string> pictures = listed;
  const int empty = LeaveOutEmptyFilesBeyond(pictures, kMaxLibraryTiles);
  const std::string emptyNote = empty > 0 ? Format(" (%d empty files left out)", empty) : std::string();
  if (pictures.empty()) return Error{"The library would hold no pictures" + emptyNote, LibraryName(name)};
  if (static_cast<int>(pictures.size()) > kMaxLibraryTiles)
    return Error{Format("The folder holds %d pictures, more than a library may hold (%d)",
                        static_cast<int>(pictures.size()), kMaxLibraryTiles) + emptyNote,
                 LibraryName(name)};
  if (empty > 0) AddLogLine(program, Format("%d empty files were left out of the library", empty));
  // A library whose name differs only in letter case is the same library: it is replaced under
  // its own spelling, so that no second library of that name appears.
  std::string listFileName = FindLibraryIgnoringCase(program.folders, name);
  if (!listFileName.empty() && !options.replace)
    return Error{"A library of that name exists already", LibraryName(listFileName)};
  if (listFileName.empty()) listFileName = ListFileName(LibraryName(name));
  const fs::path listFile = ListFilePath(program.folders, listFileName);

  // From here to its data file the library is this program's alone: another one creating it at the
  // same time would leave the list of one folder with the data of the other.
  Result<std::optional<LibraryLock>> locked = WaitForLibraryLock(program, listFileName);
  if (!locked) return locked.error();
  if (!*locked)
    return Error{"Stopped while another program was working on the library; nothing was written", listFile.string()};
  std::error_code ec;
  // The name may have been taken while this program waited.
  if (fs::exists(listFile, ec) && !options.replace)
    return Error{"A library of that name exists already", LibraryName(listFileName)};

  // The new library is computed in memory while an old one of that name stays whole and listed;
  // its list and data files then replace the old ones together. A stop, a failure or a full disk
  // on the way leaves the Libraries folder as it was.
  SetStatus(program, program.Txt(kTxtLoadingStatus), true);
  ShowLibraryName(program, listFileName);
  Result<LibraryLoad> loaded = LoadLibraryDataLocked(program, ListedLibrary(listFileName, pictures), options.compute,
                                                     &**locked, /*creating=*/true);
  if (!loaded) return loaded.error();
  if (*loaded == LibraryLoad::Cancelled)
    return Error{"Creating the library was stopped; nothing was written", listFile.string()};
  return GetLibraryInfo(program.folders, listFileName);
}

}  // namespace tessarik
