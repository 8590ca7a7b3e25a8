#include "engine/largevector.h"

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

void* allocateLarge(std::size_t bytes) {
  if (bytes < smallest) return ::operator new(bytes);
  void* block = std::aligned_alloc(hugePage, rounded(bytes));
  if (!block) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  madvise(block, rounded(bytes), MADV_HUGEPAGE);  // a hint: without huge pages all still works
#endif
  return block;
}

void freeLarge(void* block, std::size_t bytes) {
  if (bytes < smallest)
    ::operator delete(block);
  else
    std::free(block);
}

}  // namespace iterlex
