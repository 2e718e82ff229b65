#include "platform/memory/freed_blocks.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GUDGEON_OTHER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
#define GUDGEON_OTHER_ALLOCATOR 1
#endif

namespace gudgeon {
namespace {

[[maybe_unused]] long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// As the sweep uses them: a few chunk-sized blocks alive at once, written whole, all freed,
// again and again. With the defaults each round maps them afresh (a fault a page, some 600
// a round here); kept, the later rounds touch pages already there.
TEST(FreedBlocks, ChunksFreedAndMadeAgainReuseTheirPages) {
#ifdef GUDGEON_OTHER_ALLOCATOR
  GTEST_SKIP() << "the C library's allocator is not the one in use";
#else
  keep_freed_blocks();
  constexpr std::size_t block = 768 << 10;
  constexpr int blocks_alive = 3;
  constexpr int rounds = 40;
  auto round = [] {
    std::vector<std::unique_ptr<char[]> > alive;
    for (int i = 0; i < blocks_alive; ++i) {
      alive.push_back(std::make_unique_for_overwrite<char[]>(block));
      std::memset(alive.back().get(), i + 1, block);
    }
  };
  round();  // the first round's pages are new either way
  const long before = minor_faults();
  for (int i = 0; i < rounds; ++i)
    round();
  const long faults = minor_faults() - before;
  // One round's blocks are 576 pages: far fewer faults than that in all rounds together.
  EXPECT_LT(faults, 100) << "freed blocks were handed back and mapped again";
#endif
}

}  // namespace
}  // namespace gudgeon
