#include "imaging/Bitmap32.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <new>
#include <vector>

namespace tessarik {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t RoundedToHugePages(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// A fresh mapping of `rounded` bytes (a multiple of 2 MB), aligned to 2 MB and advised as huge pages.
void* MapAligned(size_t rounded) {
  // Mapped with a huge page to spare, then cut to a 2 MB boundary on both sides.
  const size_t mapped = rounded + kHugePage;
  void* mapping = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapping);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(mapping, aligned - start);
  const uintptr_t end = aligned + rounded;
  if (start + mapped > end) ::munmap(reinterpret_cast<void*>(end), start + mapped - end);
  void* memory = reinterpret_cast<void*>(aligned);
  // Only advice: where the kernel offers no huge pages the memory works as any other.
  (void)::madvise(memory, rounded, MADV_HUGEPAGE);
  return memory;
}

// Freed large blocks kept for the next large picture. A run makes and drops pictures of similar
// sizes one after the other (decoded, resized, cropped, the result); their pages are already
// faulted in and zeroed, and the first touch of fresh pages costs more than the work most
// operations do on them. Bounded, so that what sits here unused stays small beside a run's peak.
class RecycledBlocks {
 public:
  static constexpr size_t kMaxBytes = size_t{48} << 20;
  static constexpr size_t kMaxBlocks = 8;

  RecycledBlocks() { blocks_.reserve(kMaxBlocks); }

  // A block of `rounded` bytes: a kept one, cut to size (the rest stays kept) or grown by moving
  // its pages to the front of a fresh mapping; nullptr when none is kept.
  void* Take(size_t rounded) {
    std::lock_guard lock(mutex_);
    if (blocks_.empty()) return nullptr;
    // The smallest block that holds the request, else the largest one; of equal ones the newest.
    const auto better = [rounded](const Block& a, const Block& b) {
      const bool aHolds = a.bytes >= rounded, bHolds = b.bytes >= rounded;
      if (aHolds != bHolds) return aHolds;
      return aHolds ? a.bytes < b.bytes : a.bytes > b.bytes;
    };
    const auto newest = std::min_element(blocks_.rbegin(), blocks_.rend(), better);
    const auto best = std::prev(newest.base());
    const Block block = *best;
    if (block.bytes > rounded) {
      *best = Block{static_cast<char*>(block.memory) + rounded, block.bytes - rounded};
      keptBytes_ -= rounded;
      return block.memory;
    }
    blocks_.erase(best);
    keptBytes_ -= block.bytes;
    if (block.bytes == rounded) return block.memory;
    void* grown = nullptr;
    try {
      grown = MapAligned(rounded);
    } catch (const std::bad_alloc&) {
      ::munmap(block.memory, block.bytes);
      throw;
    }
    if (::mremap(block.memory, block.bytes, block.bytes, MREMAP_MAYMOVE | MREMAP_FIXED, grown) == MAP_FAILED) {
      ::munmap(block.memory, block.bytes);  // the fresh mapping's front stays as it was
    }
    return grown;
  }

  // Keeps the block, the oldest kept ones making room for it; one larger than the bound is unmapped.
  void Give(void* memory, size_t rounded) noexcept {
    if (rounded > kMaxBytes) {
      ::munmap(memory, rounded);
      return;
    }
    std::array<Block, kMaxBlocks> dropped{};
    size_t droppedCount = 0;
    {
      std::lock_guard lock(mutex_);
      while (blocks_.size() == kMaxBlocks || keptBytes_ + rounded > kMaxBytes) {
        dropped[droppedCount++] = blocks_.front();
        keptBytes_ -= blocks_.front().bytes;
        blocks_.erase(blocks_.begin());
      }
      blocks_.push_back(Block{memory, rounded});
      keptBytes_ += rounded;
    }
    for (size_t i = 0; i < droppedCount; ++i) ::munmap(dropped[i].memory, dropped[i].bytes);
  }

 private:
  struct Block {
    void* memory;
    size_t bytes;
  };
  std::mutex mutex_;
  std::vector<Block> blocks_;  // oldest first; reserved up front, so Give never allocates
  size_t keptBytes_ = 0;
};

RecycledBlocks& Recycled() {
  static RecycledBlocks* blocks = new RecycledBlocks;  // never destroyed: pictures may outlive statics
  return *blocks;
}

}  // namespace

// Large blocks are mappings of their own rather than heap memory: advice given to heap memory stays
// on the heap's range after the block is freed, and the small allocations that later reuse and
// trim that range fault in (and zero) whole huge pages again and again.
void* AllocatePictureMemory(size_t bytes) {
  if (bytes < kLargePictureBytes) return ::operator new(bytes);
  if (bytes > SIZE_MAX - 2 * kHugePage) throw std::bad_alloc();
  const size_t rounded = RoundedToHugePages(bytes);
  if (void* kept = Recycled().Take(rounded)) return kept;
  return MapAligned(rounded);
}

void FreePictureMemory(void* memory, size_t bytes) noexcept {
  if (bytes < kLargePictureBytes) {
    ::operator delete(memory);
  } else {
    Recycled().Give(memory, RoundedToHugePages(bytes));
  }
}

}  // namespace tessarik
