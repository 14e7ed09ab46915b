#include "imaging/Bitmap32.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace tessarik {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t RoundedToHugePages(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

// Large blocks are mappings of their own rather than heap memory: advice given to heap memory stays
// on the heap's range after the block is freed, and the small allocations that later reuse and
// trim that range fault in (and zero) whole huge pages again and again.
void* AllocatePictureMemory(size_t bytes) {
  if (bytes < kLargePictureBytes) return ::operator new(bytes);
  if (bytes > SIZE_MAX - 2 * kHugePage) throw std::bad_alloc();
  const size_t rounded = RoundedToHugePages(bytes);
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

void FreePictureMemory(void* memory, size_t bytes) noexcept {
  if (bytes < kLargePictureBytes) {
    ::operator delete(memory);
  } else {
    ::munmap(memory, RoundedToHugePages(bytes));
  }
}

}  // namespace tessarik
