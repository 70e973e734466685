/*
 * Checks an array that makes its elements together, when one of them is first reached, and then
 * keeps them in place. Counted tallies default constructions, so a test sets the tally to zero,
 * uses the array and reads how many elements came to be. Asking for the size or assigning between
 * untouched arrays must leave it at zero.
 */
#include "core/lazy_array.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace core {
namespace {

// Copying does not raise the tally, as the copy operations are defaulted. It is atomic because any
// of the racing threads may be the one that makes the elements.
struct Counted {
  static inline std::atomic<int> made{0};
  Counted() { made.fetch_add(1); }
  Counted(const Counted&) = default;
  Counted& operator=(const Counted&) = default;
  int value = 7;
  std::string text = "default";
};

TEST(LazyArrayTest, NothingIsMadeBeforeTheFirstElementIsReached) {
  Counted::made = 0;
  // constinit makes the build fail if the array needs code run at startup to initialise it.
  constinit static LazyArray<Counted, 5> table;
  EXPECT_EQ(table.size(), 5u);  // the size alone makes nothing
  EXPECT_EQ(Counted::made.load(), 0);
  EXPECT_EQ(table[4].value, 7);
  EXPECT_EQ(table[4].text, "default");
  EXPECT_EQ(Counted::made.load(), 5);
  table[0].value = 1;
  EXPECT_EQ(table[0].value, 1);
  EXPECT_EQ(Counted::made.load(), 5);  // made once, kept
}

TEST(LazyArrayTest, IteratesOverEveryElementInOrder) {
  LazyArray<int, 4> table;
  int n = 0;
  for (int& v : table) v = ++n;
  const LazyArray<int, 4>& view = table;
  std::vector<int> seen(view.begin(), view.end());
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(&table[3], view.end() - 1);
}

TEST(LazyArrayTest, AssigningCopiesOrResetsTheElements) {
  LazyArray<Counted, 3> table;
  table[1].value = 5;
  table[2].text = "changed";
  Counted* const first = &table[0];

  LazyArray<Counted, 3> copy;
  copy = table;
  EXPECT_EQ(copy[1].value, 5);
  EXPECT_EQ(copy[2].text, "changed");

  table = {};  // every element back to its default, at the same address
  EXPECT_EQ(&table[0], first);
  for (const Counted& c : table) {
    EXPECT_EQ(c.value, 7);
    EXPECT_EQ(c.text, "default");
  }
  EXPECT_EQ(copy[1].value, 5);  // the copy is its own

  Counted::made = 0;
  LazyArray<Counted, 3> untouched;
  untouched = LazyArray<Counted, 3>{};
  EXPECT_EQ(Counted::made.load(), 0);  // both untouched: still nothing made
  // Assigning from an untouched array still has to reset a target that already holds changed
  // elements.
  copy = untouched;
  EXPECT_EQ(copy[1].value, 7);
  EXPECT_EQ(copy[2].text, "default");
}

TEST(LazyArrayTest, ThreadsReachingItFirstTogetherShareOneStorage) {
  Counted::made = 0;
  LazyArray<Counted, 1000> table;
  std::atomic<bool> go{false};
  std::vector<const Counted*> seen(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // The threads spin until the flag is set, so their first accesses fall close together. Each
    // writes its own slot of the presized vector and needs no lock.
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      seen[t] = &table[t];
    });
  }
  go = true;
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(seen[t], &table[0] + t);
  // Two threads both making the elements would push the tally past 1000.
  EXPECT_EQ(Counted::made.load(), 1000);
}

}  // namespace
}  // namespace core
