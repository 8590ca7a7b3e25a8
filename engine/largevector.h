// Storage for the arrays that grow with the corpus: a token's worth of memory
// each, tens or hundreds of megabytes on a long text.
#pragma once

#include <algorithm>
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
// megabyte are taken as allocateMapped takes them.
void* allocateLarge(std::size_t bytes);
void freeLarge(void* block, std::size_t bytes);
// Gives the system back the freed blocks kept for reuse; a run calls it when
// it ends, so that the memory it freed is not held while nothing runs.
void releaseLargeBlocks();

// Backs the whole pages of bytes bytes from at with memory now, in one call to
// the system, for an array about to be written all through: on a virtual
// machine a page fault can cost as much as clearing a few dozen pages. Only a
// hint, for runs of 16 pages or more and for the first 32 MiB of larger ones.
void prefault(void* at, std::size_t bytes);

// Allocates a block of 64 KiB or more straight from the system, its first
// half backed with memory at once, and gives it back whole when it is freed;
// smaller ones come from the ordinary allocator.
// For arrays that grow as they are filled and are freed soon after: taken
// from the ordinary allocator, a large one would move that allocator's
// threshold for mapping up to its size, and later blocks below that size
// would come from its heap, which keeps what is freed, so that every step of
// a growing array would stay in memory.
void* allocateMapped(std::size_t bytes);
void freeMapped(void* block, std::size_t bytes);

// The two kinds of blocks above, for BlockAllocator.
struct LargeBlocks {
  static void* allocate(std::size_t bytes) { return allocateLarge(bytes); }
  static void free(void* block, std::size_t bytes) { freeLarge(block, bytes); }
};
struct MappedBlocks {
  static void* allocate(std::size_t bytes) { return allocateMapped(bytes); }
  static void free(void* block, std::size_t bytes) { freeMapped(block, bytes); }
};

template <class T, class Blocks>
struct BlockAllocator {
  using value_type = T;
  BlockAllocator() = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U, Blocks>&) {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(Blocks::allocate(n * sizeof(T)));
  }
  void deallocate(T* block, std::size_t n) { Blocks::free(block, n * sizeof(T)); }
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
  bool operator==(const BlockAllocator<U, Blocks>&) const {
    return true;
  }
};

template <class T>
using LargeVector = std::vector<T, BlockAllocator<T, LargeBlocks>>;

template <class T>
using MappedVector = std::vector<T, BlockAllocator<T, MappedBlocks>>;

// A mapped array of n elements that is written all through next, its memory
// taken in one go: its elements are left as the memory holds them, or given
// value.
template <class T>
MappedVector<T> mappedArray(std::size_t n) {
  MappedVector<T> array(n);
  prefault(array.data(), n * sizeof(T));
  return array;
}

template <class T>
MappedVector<T> mappedArray(std::size_t n, const T& value) {
  MappedVector<T> array = mappedArray<T>(n);
  std::fill(array.begin(), array.end(), value);
  return array;
}

// Makes room for extra more elements at the end of a mapped array that grows
// as it is filled, as push_back would, and takes the memory of the room
// ahead 64 KiB at a time rather than a page fault at a time.
template <class T>
void roomToAppend(MappedVector<T>& array, std::size_t extra) {
  constexpr std::size_t step = std::size_t{64} << 10;
  const std::size_t size = array.size(), wanted = size + extra;
  if (wanted > array.capacity()) array.reserve(std::max(wanted, 2 * array.capacity()));
  const std::size_t from = size * sizeof(T) / step, to = wanted * sizeof(T) / step;
  if (from == to && size > 0) return;
  const std::size_t end = std::min(array.capacity() * sizeof(T), (to + 1) * step);
  char* const base = reinterpret_cast<char*>(array.data());
  if (end > from * step) prefault(base + from * step, end - from * step);
}

}  // namespace iterlex
