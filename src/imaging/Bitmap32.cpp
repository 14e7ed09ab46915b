#include "imaging/Bitmap32.h"

#include <sys/mman.h>

#include <cstdlib>

namespace tessarik {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t RoundedToHugePages(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* AllocatePictureMemory(size_t bytes) {
  if (bytes < kLargePictureBytes) return ::operator new(bytes);
  if (bytes > SIZE_MAX - kHugePage) throw std::bad_alloc();
  const size_t rounded = RoundedToHugePages(bytes);
  void* memory = std::aligned_alloc(kHugePage, rounded);
  if (memory == nullptr) throw std::bad_alloc();
  // Only advice: where the kernel offers no huge pages the memory works as any other.
  (void)::madvise(memory, rounded, MADV_HUGEPAGE);
  return memory;
}

void FreePictureMemory(void* memory, size_t bytes) noexcept {
  if (bytes < kLargePictureBytes) {
    ::operator delete(memory);
  } else {
    std::free(memory);
  }
}

}  // namespace tessarik
