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
  void* take(std::size_t size) {
    const std::lock_guard<std::mutex> lock(mutex);
    std::size_t best = kept.size();
    for (std::size_t k = 0; k < kept.size(); ++k)
      if (kept[k].size >= size && (best == kept.size() || kept[k].size < kept[best].size)) best = k;
    if (best == kept.size()) {
      releaseLocked();
      return map(size);
    }
    const Block block = kept[best];
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(best));
    if (block.size > size) munmap(static_cast<char*>(block.at) + size, block.size - size);
    return block.at;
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
    void* block = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
    madvise(block, size, MADV_HUGEPAGE);  // a hint: without huge pages all still works
#endif
    return block;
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
  if (bytes < smallest) return ::operator new(bytes);
  return blocks().take(rounded(bytes));
}

void freeLarge(void* block, std::size_t bytes) {
  if (bytes < smallest)
    ::operator delete(block);
  else
    blocks().give(block, rounded(bytes));
}

void releaseLargeBlocks() { blocks().release(); }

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

#endif

}  // namespace iterlex
