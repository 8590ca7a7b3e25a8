#include "engine/largevector.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace iterlex {

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;
constexpr std::size_t smallest = hugePage;  // smaller blocks gain nothing

std::size_t rounded(std::size_t bytes) { return (bytes + hugePage - 1) / hugePage * hugePage; }

}  // namespace

#if defined(__linux__)

// Large blocks are mapped from the system and unmapped when freed. Taken from
// the ordinary allocator they would move its threshold for mapping up to their
// size, so that later blocks of that size came from its heap, which keeps
// what is freed in the middle: a run of a whole book then held a fifth more
// memory at its peak than it used.
void* allocateLarge(std::size_t bytes) {
  if (bytes < smallest) return ::operator new(bytes);
  const std::size_t size = rounded(bytes);
  if (size > SIZE_MAX - hugePage) throw std::bad_alloc();
  // Map a huge page more than asked and give back the ends that break the alignment.
  void* mapped = mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto at = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (at + hugePage - 1) / hugePage * hugePage;
  if (aligned > at) munmap(mapped, aligned - at);
  if (const std::size_t tail = hugePage - (aligned - at); tail > 0)
    munmap(reinterpret_cast<void*>(aligned + size), tail);
  void* block = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
  madvise(block, size, MADV_HUGEPAGE);  // a hint: without huge pages all still works
#endif
  return block;
}

void freeLarge(void* block, std::size_t bytes) {
  if (bytes < smallest)
    ::operator delete(block);
  else
    munmap(block, rounded(bytes));
}

#else

void* allocateLarge(std::size_t bytes) {
  if (bytes < smallest) return ::operator new(bytes);
  void* block = std::aligned_alloc(hugePage, rounded(bytes));
  if (!block) throw std::bad_alloc();
  return block;
}

void freeLarge(void* block, std::size_t bytes) {
  if (bytes < smallest)
    ::operator delete(block);
  else
    std::free(block);
}

#endif

}  // namespace iterlex
