// Storage for the arrays that grow with the corpus: a token's worth of memory
// each, tens or hundreds of megabytes on a long text.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace iterlex {

// Allocates large blocks aligned to huge pages and asks the system to back
// them with huge pages where it can: a run then takes a few hundred page
// faults instead of tens of thousands, and fewer misses in address
// translation. Small blocks come from the ordinary allocator.
void* allocateLarge(std::size_t bytes);
void freeLarge(void* block, std::size_t bytes);

template <class T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(allocateLarge(n * sizeof(T)));
  }
  void deallocate(T* block, std::size_t n) { freeLarge(block, n * sizeof(T)); }
  template <class U>
  bool operator==(const LargeAllocator<U>&) const {
    return true;
  }
};

template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

}  // namespace iterlex
