#include "engine/largevector.h"

#include <gtest/gtest.h>

#include <cstring>

namespace iterlex {
namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

// Fills a block to its last byte: a block that was handed out with part of
// it given back to the system would fault here.
void fill(void* block, std::size_t bytes, int value) { std::memset(block, value, bytes); }

TEST(LargeBlocksTest, AFreedBlockServesTheNextThatFitsAndOnlyThat) {
  releaseLargeBlocks();
  void* six = allocateLarge(6 * MiB);
  void* four = allocateLarge(4 * MiB);
  fill(six, 6 * MiB, 1);
  fill(four, 4 * MiB, 2);
  freeLarge(six, 6 * MiB);
  // The freed block takes the smaller one, and keeps only what it needs.
  void* again = allocateLarge(3 * MiB + 1);
  EXPECT_EQ(again, six);
  fill(again, 3 * MiB + 1, 3);
  freeLarge(four, 4 * MiB);
  // Nothing kept fits: a new block, after the kept ones are given back.
  void* ten = allocateLarge(10 * MiB);
  fill(ten, 10 * MiB, 4);
  void* four2 = allocateLarge(4 * MiB);
  fill(four2, 4 * MiB, 5);
  freeLarge(again, 3 * MiB + 1);
  freeLarge(ten, 10 * MiB);
  freeLarge(four2, 4 * MiB);
  releaseLargeBlocks();
  // Small blocks come from the ordinary allocator.
  void* small = allocateLarge(1000);
  fill(small, 1000, 6);
  freeLarge(small, 1000);
}

}  // namespace
}  // namespace iterlex
