#include "output/DeepZoom.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/Format.h"
#include "imaging/codecs/JpegErrors.h"

namespace tessarik {

namespace fs = std::filesystem;

const char* const kDeepZoomStopped = "The pyramid's writing was stopped";

namespace {

constexpr int kTile = kDeepZoomTileSize;
constexpr int kOverlap = kDeepZoomOverlap;
constexpr int kBytesPerPixel = 4;

// ---------------------------------------------------------------------------------------------
// A queue of tasks and a fixed set of threads that run them in order. The thread that fills the
// queue never waits idle while there is work: when it has to wait for something, it runs queued
// tasks meanwhile (a barrier after every band would leave it waiting on a thread the system has
// put aside, which on a busy machine costs more than the work).
class TaskQueue {
 public:
  explicit TaskQueue(int threads) {
    for (int k = 1; k < threads; ++k) threads_.emplace_back([this] { Loop(); });
  }
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;
  ~TaskQueue() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  // A task must not throw.
  void Submit(std::function<void()> task) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }

  // Runs queued tasks on this thread until `done()` is true; waits only when none is left.
  // `done` is asked again after each task that ends on any thread.
  void HelpUntil(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done()) {
      if (!tasks_.empty()) {
        RunOne(lock);
      } else {
        finished_.wait(lock);
      }
    }
  }

 private:
  // Takes the first task and runs it without the lock.
  void RunOne(std::unique_lock<std::mutex>& lock) {
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    lock.lock();
    finished_.notify_all();
  }

  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return quit_ || !tasks_.empty(); });
      if (quit_) return;
      RunOne(lock);
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::deque<std::function<void()>> tasks_;
  bool quit_ = false;
};

// ---------------------------------------------------------------------------------------------
// JPEG encoding of one tile into memory. Each thread keeps its compressor and buffer, so that a
// tile allocates nothing new.
void IgnoreMessage(j_common_ptr /*cinfo*/, int /*level*/) {}

struct MemoryDestination {
  jpeg_destination_mgr pub;
  std::vector<uint8_t>* bytes;
};

void StartMemory(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
  dest->pub.next_output_byte = dest->bytes->data();
  dest->pub.free_in_buffer = dest->bytes->size();
}

boolean GrowMemory(j_compress_ptr cinfo) {
  // Called when the buffer is full: free_in_buffer is 0, the whole buffer holds output.
  auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
  const size_t used = dest->bytes->size();
  dest->bytes->resize(used * 2);
  dest->pub.next_output_byte = dest->bytes->data() + used;
  dest->pub.free_in_buffer = dest->bytes->size() - used;
  return TRUE;
}

void EndMemory(j_compress_ptr /*cinfo*/) {}

class TileEncoder {
 public:
  TileEncoder() {
    codecs::InstallJpegErrors(err_, reinterpret_cast<j_common_ptr>(&cinfo_), IgnoreMessage);
    jpeg_create_compress(&cinfo_);
    bytes_.resize(256 * 1024);
    dest_.pub.init_destination = StartMemory;
    dest_.pub.empty_output_buffer = GrowMemory;
    dest_.pub.term_destination = EndMemory;
    dest_.bytes = &bytes_;
    cinfo_.dest = &dest_.pub;
  }
  TileEncoder(const TileEncoder&) = delete;
  TileEncoder& operator=(const TileEncoder&) = delete;
  ~TileEncoder() { jpeg_destroy_compress(&cinfo_); }

  // Encodes width × rows.size() pixels starting `x` pixels into each row; false with libjpeg's
  // message on failure. The encoded bytes are Bytes()[0, Size()).
  bool Encode(const uint8_t* const* rows, int x, int width, int height, std::string& message) {
    if (setjmp(err_.jump)) {
      message = err_.message;
      jpeg_abort_compress(&cinfo_);
      return false;
    }
    cinfo_.image_width = static_cast<JDIMENSION>(width);
    cinfo_.image_height = static_cast<JDIMENSION>(height);
    cinfo_.input_components = kBytesPerPixel;
    cinfo_.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo_);
    jpeg_set_quality(&cinfo_, kDeepZoomQuality, TRUE);
    jpeg_start_compress(&cinfo_, TRUE);
    JSAMPROW band[kTile + 2 * kOverlap];
    for (int y = 0; y < height; ++y) band[y] = const_cast<JSAMPROW>(rows[y] + kBytesPerPixel * x);
    jpeg_write_scanlines(&cinfo_, band, static_cast<JDIMENSION>(height));
    jpeg_finish_compress(&cinfo_);
    size_ = bytes_.size() - dest_.pub.free_in_buffer;
    return true;
  }
  const uint8_t* Bytes() const { return bytes_.data(); }
  size_t Size() const { return size_; }

 private:
  jpeg_compress_struct cinfo_{};
  codecs::JpegErrorManager err_{};
  MemoryDestination dest_{};
  std::vector<uint8_t> bytes_;
  size_t size_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The tiles of one band of one level, queued: the band's rows (pointers into the source or into
// the level's ring of rows) and how many of its tiles are not yet done.
struct BandJob {
  int band = 0;
  int top = 0, bottom = 0;  // its rows, overlap included
  std::vector<const uint8_t*> rows;
  std::atomic<int> left{0};  // tiles not yet done
};

// One level of the pyramid while it is written. The smaller levels keep their rows in a ring:
// row y in slot y % kRingRows. Each tile task of the level above, once its tile is written, halves
// the tile's own pixels (without the overlap) into the ring while they are still in the
// processor's cache, so the halving is shared by all threads and each row of the picture comes
// from memory once. A band of a smaller level is queued once the bands above that make its rows
// are done; a band whose tiles would halve into ring slots still read by the level below waits.
constexpr int kRingRows = 4 * kTile;

// A ring's memory: picture memory, so that its first touch costs a page fault per huge page
// rather than one per 4 KB. Not zeroed: every row is written before it is read.
struct RingMemory {
  size_t bytes = 0;
  void operator()(uint8_t* memory) const noexcept { FreePictureMemory(memory, bytes); }
};
using Ring = std::unique_ptr<uint8_t, RingMemory>;

Ring MakeRing(size_t bytes) { return Ring(static_cast<uint8_t*>(AllocatePictureMemory(bytes)), RingMemory{bytes}); }

struct Level {
  int number = 0;
  int width = 0, height = 0;
  int columns = 0, bands = 0;
  int folder = -1;  // its open folder
  Ring ring;  // smaller levels only
  // Only the thread that queues the bands reads and changes these.
  int queued = 0;  // bands queued so far, from the top
  int done = 0;  // leading bands whose tiles are all written and halved
  std::deque<std::shared_ptr<BandJob>> jobs;  // queued bands not yet counted in `done`, oldest first

  uint8_t* Row(int y) const {
    return ring.get() + static_cast<size_t>(y % kRingRows) * static_cast<size_t>(width) * kBytesPerPixel;
  }
};

// The rows a band of tiles covers, overlap included: [top, bottom).
int BandTop(int band) { return std::max(0, band * kTile - kOverlap); }
int BandBottom(const Level& level, int band) { return std::min(level.height, (band + 1) * kTile + kOverlap); }

class Writer {
 public:
  Writer(PyramidRows& source, const fs::path& prefix, const DeepZoomStop& stop, int threads)
      : source_(source), prefix_(prefix), stop_(stop), queue_(threads) {}
  ~Writer() {
    // Every task refers to this writer: none may outlive it.
    queue_.HelpUntil([this] { return Outstanding() == 0; });
    for (Level& level : levels_) {
      if (level.folder >= 0) close(level.folder);
    }
  }

  Status Write();

 private:
  Status MakeFolders();
  bool Stopped() {
    if (failed_.load()) return true;
    if (stop_ && stop_()) {
      Fail(Error{kDeepZoomStopped, ""});
      return true;
    }
    return false;
  }
  // The first failure (or the stop) is the one reported.
  void Fail(Error error) {
    const std::lock_guard<std::mutex> lock(errorMutex_);
    if (failed_.load()) return;
    error_ = std::move(error);
    failed_.store(true);
  }
  // Moves the bands whose tiles are all done from each level's queue into its count.
  void CountDone();
  // Whether the next band of level `index` can be queued now: its rows are at hand, and halving it
  // overwrites no ring slot the level below still reads.
  bool Ready(size_t index) const;
  // Queues the tiles of the next band of level `index` (`rows` from the band's top).
  void Queue(size_t index, std::vector<const uint8_t*> rows);
  void WriteTile(const Level& level, int column, const BandJob& job);
  // The tile's own pixels halved into the ring of the level below `index`.
  void HalveTile(size_t index, int column, const BandJob& job);
  // Bands queued and not yet done.
  size_t Outstanding() const {
    size_t count = 0;
    for (const Level& level : levels_) {
      for (const auto& job : level.jobs) count += job->left.load() > 0 ? 1 : 0;
    }
    return count;
  }

  PyramidRows& source_;
  fs::path prefix_;
  const DeepZoomStop& stop_;
  std::vector<Level> levels_;  // from the picture (index 0) down to 1 × 1
  std::atomic<bool> failed_{false};
  std::atomic<unsigned> bandsDone_{0};  // raised by the task that finishes a band
  std::mutex errorMutex_;
  Error error_;
  TaskQueue queue_;  // last: its threads end before the rest is taken down
};

Status Writer::MakeFolders() {
  const std::string files = prefix_.string() + "_files";
  if (mkdir(files.c_str(), 0777) != 0) {
    return Error{std::string("The pyramid's folder could not be made: ") + std::strerror(errno), files, ErrorKind::Write};
  }
  for (Level& level : levels_) {
    const std::string folder = files + "/" + std::to_string(level.number);
    if (mkdir(folder.c_str(), 0777) != 0 ||
        (level.folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0) {
      return Error{std::string("The pyramid's folder could not be made: ") + std::strerror(errno), folder,
                   ErrorKind::Write};
    }
  }
  return Ok();
}

void Writer::WriteTile(const Level& level, int column, const BandJob& job) {
  thread_local TileEncoder encoder;
  const int left = std::max(0, column * kTile - kOverlap);
  const int right = std::min(level.width, (column + 1) * kTile + kOverlap);
  std::string message;
  if (!encoder.Encode(job.rows.data(), left, right - left, job.bottom - job.top, message)) {
    Fail(Error{"A tile of the pyramid could not be encoded: " + message, ""});
    return;
  }
  const std::string name = Format("%d_%d.jpg", column, job.band);
  const int file = openat(level.folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  bool written = file >= 0;
  int reason = errno;
  const uint8_t* at = encoder.Bytes();
  size_t remaining = encoder.Size();
  while (written && remaining > 0) {
    const ssize_t done = write(file, at, remaining);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      reason = done < 0 ? errno : ENOSPC;
      written = false;
      break;
    }
    at += done;
    remaining -= static_cast<size_t>(done);
  }
  if (file >= 0 && close(file) != 0 && written) {
    reason = errno;
    written = false;
  }
  if (!written) {
    Fail(Error{std::string("A tile of the pyramid could not be written: ") + std::strerror(reason),
               (prefix_.string() + "_files/" + std::to_string(level.number) + "/" + name), ErrorKind::Write});
  }
}

void Writer::HalveTile(size_t index, int column, const BandJob& job) {
  const Level& level = levels_[index];
  const Level& below = levels_[index + 1];
  // A tile's own columns start at an even pixel, so halving them alone gives the same pixels as
  // halving whole rows; only the level's last column can be odd.
  const int left = column * kTile;
  const int width = std::min(level.width, left + kTile) - left;
  const int top = job.band * kTile;
  const int bottom = std::min(level.height, top + kTile);
  for (int y = top; y < bottom; y += 2) {
    const uint8_t* above = job.rows[static_cast<size_t>(y - job.top)];
    const uint8_t* under = y + 1 < level.height ? job.rows[static_cast<size_t>(y + 1 - job.top)] : above;
    HalveDeepZoomRow(above + kBytesPerPixel * left, under + kBytesPerPixel * left, width,
                     below.Row(y / 2) + kBytesPerPixel * (left / 2));
  }
}

void Writer::CountDone() {
  for (Level& level : levels_) {
    while (!level.jobs.empty() && level.jobs.front()->left.load() == 0) {
      level.jobs.pop_front();
      ++level.done;
    }
  }
}

bool Writer::Ready(size_t index) const {
  const Level& level = levels_[index];
  const int band = level.queued;
  if (band >= level.bands) return false;
  if (index == 0) {
    // The source hands out the rows of band `band - kept` again.
    if (band - level.done >= std::max(1, source_.BandsKept())) return false;
  } else {
    // Row y here is made by band 2 * y / kTile of the level above.
    const Level& above = levels_[index - 1];
    if (above.done < std::min(above.bands, 2 * (BandBottom(level, band) - 1) / kTile + 1)) return false;
  }
  if (index + 1 < levels_.size()) {
    // The band's halving writes rows up to `last` below, into the slot of row last - kRingRows:
    // every band of the level below that reads that row must be done.
    const Level& below = levels_[index + 1];
    const int last = std::min(below.height, (band + 1) * kTile / 2) - 1;
    const int reused = last - kRingRows;
    if (reused >= 0 && below.done < below.bands && BandTop(below.done) <= reused) return false;
  }
  return true;
}

void Writer::Queue(size_t index, std::vector<const uint8_t*> rows) {
  Level& level = levels_[index];
  auto job = std::make_shared<BandJob>();
  job->band = level.queued++;
  job->top = BandTop(job->band);
  job->bottom = BandBottom(level, job->band);
  job->rows = std::move(rows);
  job->left.store(level.columns);
  level.jobs.push_back(job);
  const bool halve = index + 1 < levels_.size();
  for (int column = 0; column < level.columns; ++column) {
    queue_.Submit([this, index, column, job, halve] {
      if (!Stopped()) {
        WriteTile(levels_[index], column, *job);
        if (halve && !failed_.load()) HalveTile(index, column, *job);
      }
      if (job->left.fetch_sub(1) == 1) bandsDone_.fetch_add(1);
    });
  }
}

Status Writer::Write() {
  const int width = source_.Width();
  const int height = source_.Height();
  if (width < 1 || height < 1) return Error{"The picture is empty", ""};
  const int count = DeepZoomLevelCount(width, height);
  for (int number = count - 1; number >= 0; --number) {
    Level level;
    level.number = number;
    const DeepZoomSize size = DeepZoomLevelSize(width, height, number);
    level.width = size.width;
    level.height = size.height;
    level.columns = (level.width + kTile - 1) / kTile;
    level.bands = (level.height + kTile - 1) / kTile;
    if (number < count - 1) {
      level.ring = MakeRing(static_cast<size_t>(std::min(kRingRows, level.height)) *
                            static_cast<size_t>(level.width) * kBytesPerPixel);
    }
    levels_.push_back(std::move(level));
  }
  if (Status made = MakeFolders(); !made) return made;

  // This thread alone queues bands, the picture's from the top as the source allows and each
  // smaller level's as soon as its rows are made; between, it runs queued tiles itself.
  for (;;) {
    // Read first: a band finished from here on ends the wait below.
    const unsigned seen = bandsDone_.load();
    CountDone();
    // Nothing running: what cannot be queued now never can be.
    const bool idle = Outstanding() == 0;
    bool queued = false;
    for (size_t index = 0; index < levels_.size() && !failed_.load(); ++index) {
      while (Ready(index) && !Stopped()) {
        Level& level = levels_[index];
        std::vector<const uint8_t*> rows;
        const int top = BandTop(level.queued);
        const int rowCount = BandBottom(level, level.queued) - top;
        rows.resize(static_cast<size_t>(rowCount));
        if (index == 0) {
          if (Status read = source_.Rows(top, rowCount, rows.data()); !read) {
            Fail(read.error());
            break;
          }
        } else {
          for (int k = 0; k < rowCount; ++k) rows[static_cast<size_t>(k)] = level.Row(top + k);
        }
        Queue(index, std::move(rows));
        queued = true;
      }
    }
    if (!queued) {
      if (idle) break;
      queue_.HelpUntil([&] { return bandsDone_.load() != seen; });
    }
  }
  if (failed_.load()) return error_;
  for (const Level& level : levels_) {
    // Every band waits only on bands above it or further up the same level, so all get queued.
    if (level.done < level.bands) return Error{"The pyramid's levels were left incomplete", prefix_.string()};
  }

  // The description, as viewers of Deep Zoom read it.
  const std::string dzi = Format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Image xmlns=\"http://schemas.microsoft.com/deepzoom/2008\"\n"
      "  Format=\"jpg\"\n  Overlap=\"%d\"\n  TileSize=\"%d\"\n  >\n"
      "  <Size \n    Height=\"%d\"\n    Width=\"%d\"\n  />\n</Image>\n",
      kOverlap, kTile, height, width);
  const std::string path = prefix_.string() + ".dzi";
  FILE* file = std::fopen(path.c_str(), "wb");
  const bool written = file != nullptr && std::fwrite(dzi.data(), 1, dzi.size(), file) == dzi.size();
  if ((file != nullptr && std::fclose(file) != 0) || !written) {
    return Error{"The pyramid's description could not be written", path, ErrorKind::Write};
  }
  return Ok();
}

#if defined(__x86_64__)
// The 2 × 2 sums of two rows of four pixels each (a 128-bit lane of `a` and `b`), rounded and
// divided by four: the two output pixels in 16-bit channels.
__attribute__((target("avx2"))) inline __m256i HalvedPairs(__m256i a, __m256i b) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low = _mm256_add_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero));
  const __m256i high = _mm256_add_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero));
  const __m256i sums = _mm256_add_epi16(_mm256_unpacklo_epi64(low, high), _mm256_unpackhi_epi64(low, high));
  return _mm256_srli_epi16(_mm256_add_epi16(sums, _mm256_set1_epi16(2)), 2);
}

// Eight output pixels at a time while `pairs` allows; returns how many were done.
__attribute__((target("avx2"))) int HalvePairsAvx2(const uint8_t* above, const uint8_t* below, int pairs,
                                                   uint8_t* out) {
  int x = 0;
  for (; x + 8 <= pairs; x += 8) {
    const uint8_t* a = above + 8 * x;
    const uint8_t* b = below + 8 * x;
    const __m256i first = HalvedPairs(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)),
                                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)));
    const __m256i second = HalvedPairs(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 32)),
                                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 32)));
    // Packed within lanes, the output pixels come as 0-1, 4-5, 2-3, 6-7.
    const __m256i packed = _mm256_packus_epi16(first, second);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x),
                        _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
  }
  return x;
}

const bool kHalveWithAvx2 = [] {
  __builtin_cpu_init();  // may run before the library's own start-up code
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

}  // namespace

void HalveDeepZoomRow(const uint8_t* above, const uint8_t* below, int width, uint8_t* out) {
  const int pairs = width / 2;
  int x = 0;
#if defined(__x86_64__)
  if (kHalveWithAvx2) x = HalvePairsAvx2(above, below, pairs, out);
#endif
#if defined(__SSE2__)
  // Four output pixels (eight input pixels of each row) at a time, in 16-bit sums.
  const __m128i zero = _mm_setzero_si128();
  const __m128i two = _mm_set1_epi16(2);
  auto pairSums = [&](__m128i a, __m128i b) {
    // a, b: four pixels each; the result holds the 2 × 2 sums of the two output pixels.
    const __m128i low = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
    const __m128i high = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
    const __m128i sums = _mm_add_epi16(_mm_unpacklo_epi64(low, high), _mm_unpackhi_epi64(low, high));
    return _mm_srli_epi16(_mm_add_epi16(sums, two), 2);
  };
  for (; x + 4 <= pairs; x += 4) {
    const uint8_t* a = above + 8 * x;
    const uint8_t* b = below + 8 * x;
    const __m128i first = pairSums(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
    const __m128i second = pairSums(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16)),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_packus_epi16(first, second));
  }
#endif
  for (; x < pairs; ++x) {
    const uint8_t* a = above + 8 * x;
    const uint8_t* b = below + 8 * x;
    for (int c = 0; c < kBytesPerPixel; ++c) {
      out[4 * x + c] = static_cast<uint8_t>((a[c] + a[4 + c] + b[c] + b[4 + c] + 2) >> 2);
    }
  }
  if (width % 2 != 0) {
    const uint8_t* a = above + 8 * pairs;
    const uint8_t* b = below + 8 * pairs;
    for (int c = 0; c < kBytesPerPixel; ++c) {
      out[4 * pairs + c] = static_cast<uint8_t>((2 * a[c] + 2 * b[c] + 2) >> 2);
    }
  }
}

Status BitmapRows::Rows(int y, int count, const uint8_t** rows) {
  for (int k = 0; k < count; ++k) rows[k] = reinterpret_cast<const uint8_t*>(picture_.Row(y + k));
  return Ok();
}

int DeepZoomLevelCount(int width, int height) {
  int levels = 1;
  for (int size = std::max(width, height); size > 1; size = (size + 1) / 2) ++levels;
  return levels;
}

DeepZoomSize DeepZoomLevelSize(int width, int height, int level) {
  DeepZoomSize size{width, height};
  for (int k = DeepZoomLevelCount(width, height) - 1; k > level; --k) {
    size.width = (size.width + 1) / 2;
    size.height = (size.height + 1) / 2;
  }
  return size;
}

int DeepZoomTileCount(int width, int height) {
  int tiles = 0;
  for (int level = DeepZoomLevelCount(width, height) - 1; level >= 0; --level) {
    const DeepZoomSize size = DeepZoomLevelSize(width, height, level);
    tiles += ((size.width + kTile - 1) / kTile) * ((size.height + kTile - 1) / kTile);
  }
  return tiles;
}

Status WriteDeepZoom(PyramidRows& source, const fs::path& prefix, const DeepZoomStop& stop, int threads) {
  if (threads <= 0) threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
  Writer writer(source, prefix, stop, threads);
  return writer.Write();
}

}  // namespace tessarik
