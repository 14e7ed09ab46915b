#include "engine/ShellSortTop.h"

#include <algorithm>
#include <cassert>

#include "library/LibraryMgt.h"

namespace tessarik {

namespace {

// Below this many entries, or when `count` is more than 1/kShareOfAll of them, the whole sort is
// as cheap.
constexpr int kSmallSort = 64;
constexpr int kShareOfAll = 16;
// Keys are first counted in bins of 2^kBinShift keys, in kCopies histograms taken in turn: keys in
// position order often fall into one bin many times running, and separate counters keep those
// increments from waiting on each other.
constexpr int kBinShift = 4;
constexpr int kCopies = 4;

}  // namespace

ShellSortTop::ShellSortTop(int maxKey, int maxCount)
    : maxKey_(maxKey), bins_((maxKey >> kBinShift) + 1), histogram_(static_cast<size_t>(bins_) * kCopies, 0) {
  assert(maxCount <= 0xFFFF && maxKey <= 0xFFFF);
  entries_.reserve(maxCount);
  smallKeys_.reserve(maxCount);
}

void ShellSortTop::Sort(std::vector<int>& keys, std::vector<int>& companion, int n, int count) {
  if (count <= 0 || n <= 0) return;
  if (n < kSmallSort || count * kShareOfAll > n) {
    SortPairs(keys, companion, n);
    return;
  }

  assert(std::all_of(keys.begin() + 1, keys.begin() + n + 1, [&](int k) { return k >= 0 && k <= maxKey_; }));

  // The bin holding the count-th smallest key.
  const int* key = keys.data();
  const int bins = bins_;
  std::fill(histogram_.begin(), histogram_.end(), 0);
  int* counts[kCopies];
  for (int copy = 0; copy < kCopies; ++copy) counts[copy] = histogram_.data() + static_cast<size_t>(copy) * bins;
  int p = 1;
  for (; p + kCopies - 1 <= n; p += kCopies) {
    for (int copy = 0; copy < kCopies; ++copy) ++counts[copy][key[p + copy] >> kBinShift];
  }
  for (; p <= n; ++p) ++counts[0][key[p] >> kBinShift];
  int bin = -1, below = 0;
  while (below < count) {
    ++bin;
    for (int copy = 0; copy < kCopies; ++copy) below += counts[copy][bin];
  }
  const int binEnd = ((bin + 1) << kBinShift) - 1;
  if (below * kShareOfAll > n) {
    SortPairs(keys, companion, n);
    return;
  }

  // The entries up to that bin's end, in position order; then only those up to the count-th
  // smallest key itself.
  entries_.resize(below);
  smallKeys_.resize(below);
  Entry* entry = entries_.data();
  int* smallKey = smallKeys_.data();
  const int* carried = companion.data();
  int found = 0;
  for (p = 1; p <= n; ++p) {
    if (key[p] > binEnd) continue;
    entry[found] = Entry{0, key[p], carried[p], p};
    smallKey[found] = key[p];
    ++found;
  }
  assert(found == below);
  std::nth_element(smallKeys_.begin(), smallKeys_.begin() + (count - 1), smallKeys_.end());
  const int threshold = smallKeys_[count - 1];
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key > threshold; }),
                 entries_.end());

  // The passes of SortPairs over the small entries: gaps 1, 4, 13, 40, ..., the largest not above n
  // first.
  int gap = 1;
  while (3 * gap + 1 <= n) gap = 3 * gap + 1;
  for (; gap >= 1; gap /= 3) {
    for (Entry& e : entries_) {
      const uint64_t cls = static_cast<uint64_t>((e.position - 1) % gap);
      e.order = cls << 32 | static_cast<uint64_t>(e.key) << 16 | static_cast<uint64_t>(e.position);
    }
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    uint64_t previousClass = ~uint64_t{0};
    int slot = 0;
    for (Entry& e : entries_) {
      const uint64_t cls = e.order >> 32;
      slot = cls == previousClass ? slot + 1 : 0;
      previousClass = cls;
      e.position = static_cast<int>(cls) + 1 + slot * gap;
    }
  }

  // The last pass (gap 1) left them in final order at positions 1..small.
  for (int k = 1; k <= count; ++k) {
    keys[k] = entries_[k - 1].key;
    companion[k] = entries_[k - 1].companion;
  }
}

}  // namespace tessarik
