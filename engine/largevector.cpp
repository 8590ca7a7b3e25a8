#include "engine/largevector.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace iterlex {

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;
// A block of half a huge page or more takes a whole one: one page fault
// instead of 256 or more, and it is kept for reuse like the larger ones. On a
// whole book this saves a fifth of the page faults and lowers the peak, where
// a quarter of a huge page raised it by the rounding.
constexpr std::size_t smallest = hugePage / 2;

std::size_t rounded(std::size_t bytes) { return (bytes + hugePage - 1) / hugePage * hugePage; }

}  // namespace

#if defined(__linux__)

namespace {

// Large blocks are mapped from the system rather than taken from the
// ordinary allocator, which would move its threshold for mapping up to their
// size, so that later blocks of that size came from its heap, which keeps
// what is freed in the middle: a run of a whole book then held a fifth more
// memory at its peak than it used.
//
// A freed block is kept for the next one that fits in it, whose memory the
// system then need not clear afresh: a run takes and frees many arrays of
// the corpus's size in turn, and clearing new memory was a tenth of its time.
// What is kept adds little to the peak: a block that fits none of the kept
// ones first gives all of them back, and one that fits gives back the part
// it does not need.
class Blocks {
 public:
  // A block of size bytes (a multiple of a huge page) for bytes bytes.
  void* take(std::size_t size, std::size_t bytes) {
    const std::lock_guard<std::mutex> lock(mutex);
    std::size_t best = kept.size();
    for (std::size_t k = 0; k < kept.size(); ++k)
      if (kept[k].size >= size && (best == kept.size() || kept[k].size < kept[best].size)) best = k;
    void* block;
    if (best == kept.size()) {
      releaseLocked();
      block = map(size);
    } else {
      const Block reused = kept[best];
      kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(best));
      if (reused.size > size) munmap(static_cast<char*>(reused.at) + size, reused.size - size);
      block = reused.at;
    }
    advise(block, size, bytes);
    return block;
  }

  void give(void* at, std::size_t size) {
    const std::lock_guard<std::mutex> lock(mutex);
    try {
      kept.push_back({at, size});
    } catch (const std::bad_alloc&) {
      munmap(at, size);
    }
  }

  void release() {
    const std::lock_guard<std::mutex> lock(mutex);
    releaseLocked();
  }

 private:
  struct Block {
    void* at;
    std::size_t size;
  };

  static void* map(std::size_t size) {
    if (size > SIZE_MAX - hugePage) throw std::bad_alloc();
    // Map a huge page more than asked and give back the ends that break the alignment.
    void* mapped = mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto at = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (at + hugePage - 1) / hugePage * hugePage;
    if (aligned > at) munmap(mapped, aligned - at);
    if (const std::size_t tail = hugePage - (aligned - at); tail > 0)
      munmap(reinterpret_cast<void*>(aligned + size), tail);
    return reinterpret_cast<void*>(aligned);
  }

  // Asks for huge pages where the block's bytes fill them, and for small
  // pages in a last huge page that they would leave mostly empty, since a
  // huge page is all in memory as soon as one byte of it is used. Only
  // hints: without huge pages all still works.
  static void advise([[maybe_unused]] void* block, [[maybe_unused]] std::size_t size,
                     [[maybe_unused]] std::size_t bytes) {
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    std::size_t huge = size;
    if (size - bytes > hugePage / 2) huge = size - hugePage;
    if (huge > 0) madvise(block, huge, MADV_HUGEPAGE);
    if (huge < size) madvise(static_cast<char*>(block) + huge, size - huge, MADV_NOHUGEPAGE);
#endif
  }

  void releaseLocked() {
    for (const Block& block : kept) munmap(block.at, block.size);
    kept.clear();
  }

  std::mutex mutex;
  std::vector<Block> kept;
};

Blocks& blocks() {
  static Blocks* const all = new Blocks;  // never destroyed: blocks may be freed during exit
  return *all;
}

}  // namespace

void* allocateLarge(std::size_t bytes) {
  if (bytes < smallest) return allocateMapped(bytes);
  return blocks().take(rounded(bytes), bytes);
}

void freeLarge(void* block, std::size_t bytes) {
  if (bytes < smallest)
    freeMapped(block, bytes);
  else
    blocks().give(block, rounded(bytes));
}

void releaseLargeBlocks() { blocks().release(); }

void prefault(void* at, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
  // At most 32 MiB: the call takes a while on a larger block, and nothing in
  // a run can look for a cancel during it.
  bytes = std::min(bytes, std::size_t{32} << 20);
  constexpr std::uintptr_t page = 4096;
  const auto from = (reinterpret_cast<std::uintptr_t>(at) + page - 1) & ~(page - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(at) + bytes) & ~(page - 1);
  if (to >= from + 16 * page) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)at;
  (void)bytes;
#endif
}

namespace {
constexpr std::size_t mappedFrom = std::size_t{64} << 10;
}  // namespace

void* allocateMapped(std::size_t bytes) {
  if (bytes < mappedFrom) return ::operator new(bytes);
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  // The first half of a block is written as soon as it is taken: a growing
  // array copies its elements there, and one sized once is filled whole.
  prefault(block, bytes / 2);
  return block;
}

void freeMapped(void* block, std::size_t bytes) {
  if (bytes < mappedFrom)
    ::operator delete(block);
  else
    munmap(block, bytes);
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

void releaseLargeBlocks() {}

void prefault(void*, std::size_t) {}

void* allocateMapped(std::size_t bytes) { return ::operator new(bytes); }

void freeMapped(void* block, std::size_t) { ::operator delete(block); }

#endif

}  // namespace iterlex
