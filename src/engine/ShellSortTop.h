// The first entries of SortPairs' result without sorting everything.
//
// SortPairs is a Shell sort whose pass with gap h moves an element down only past strictly greater
// keys: each pass is an insertion sort, so a *stable* sort, of every class of positions that are
// equal mod h. Take a threshold T and call the entries with keys <= T small. After any pass the
// small entries of a class fill that class's first slots in stable key order, whatever the larger
// keys are and wherever they stand. So the passes can be followed on the small entries alone: each
// pass regroups them by class, orders each class by (key, previous position) and gives the i-th of
// a class the class's i-th slot. With T = the count-th smallest key, the small entries include the
// `count` that end first, and they end in exactly the order SortPairs leaves them in, equal keys
// included.
//
// Matching keeps the 2V best of thousands of distances per cell, so this follows a few dozen
// entries through the passes instead of sorting every one.
#pragma once

#include <cstdint>
#include <vector>

namespace tessarik {

class ShellSortTop {
 public:
  // Keys 0..maxKey; at most maxCount entries. Both at most 65535.
  ShellSortTop(int maxKey, int maxCount);

  // keys[1..count] and companion[1..count] := what SortPairs(keys, companion, n) leaves there;
  // entries count + 1..n are left in no particular order.
  void Sort(std::vector<int>& keys, std::vector<int>& companion, int n, int count);

 private:
  struct Entry {
    uint64_t order;  // class, key, position: the order of a pass
    int key;
    int companion;
    int position;
  };
  int maxKey_;
  int bins_;
  std::vector<int> histogram_;
  std::vector<Entry> entries_;
  std::vector<int> smallKeys_;
};

}  // namespace tessarik
