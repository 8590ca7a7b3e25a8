// Storage for the arrays that grow with the corpus: a token's worth of memory
// each, tens or hundreds of megabytes on a long text.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace iterlex {

// Allocates large blocks aligned to huge pages and asks the system to back
// them with huge pages where it can: a run then takes a few hundred page
// faults instead of tens of thousands, and fewer misses in address
// translation. A last huge page that a block would fill less than half gets
// small pages, so that only what is used of it takes memory. Blocks under a
// megabyte come from the ordinary allocator.
void* allocateLarge(std::size_t bytes);
void freeLarge(void* block, std::size_t bytes);
// Gives the system back the freed blocks kept for reuse; a run calls it when
// it ends, so that the memory it freed is not held while nothing runs.
void releaseLargeBlocks();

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
  // Elements made without a value are default-initialised: a number is left
  // as the memory holds it rather than zeroed, since these arrays are filled
  // right after they are sized (a record with initialisers of its own still
  // gets them). Fill with an explicit value (assign) where zeros are meant.
  template <class U>
  void construct(U* p) noexcept(noexcept(::new(static_cast<void*>(p)) U)) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const LargeAllocator<U>&) const {
    return true;
  }
};

template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

// Allocates a block of 64 KiB or more straight from the system and gives it
// back whole when it is freed; smaller ones come from the ordinary allocator.
// For arrays that grow as they are filled and are freed soon after: taken
// from the ordinary allocator, a large one would move that allocator's
// threshold for mapping up to its size, and later blocks below that size
// would come from its heap, which keeps what is freed, so that every step of
// a growing array would stay in memory.
void* allocateMapped(std::size_t bytes);
void freeMapped(void* block, std::size_t bytes);

template <class T>
struct MappedAllocator {
  using value_type = T;
  MappedAllocator() = default;
  template <class U>
  MappedAllocator(const MappedAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(allocateMapped(n * sizeof(T)));
  }
  void deallocate(T* block, std::size_t n) { freeMapped(block, n * sizeof(T)); }
  template <class U>
  bool operator==(const MappedAllocator<U>&) const {
    return true;
  }
};

template <class T>
using MappedVector = std::vector<T, MappedAllocator<T>>;

}  // namespace iterlex
