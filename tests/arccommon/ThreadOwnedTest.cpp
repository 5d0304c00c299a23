// Objects per thread (os/ThreadOwned.h): one per thread, kept across uses,
// deleted as each thread ends, and the calling thread's as the slot goes.
#include "os/ThreadOwned.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> made{0}, deleted{0};

struct Counted {
  Counted() { ++made; }
  ~Counted() { ++deleted; }
  int uses = 0;
};

TEST(ThreadOwned, OnePerThreadKeptAcrossUsesAndDeletedAsTheThreadEnds) {
  const int before = made.load();
  std::vector<std::thread> workers;
  std::atomic<int> sameObject{0};
  for (int i = 0; i < 4; ++i) {
    workers.emplace_back([&] {
      Counted& first = arc::ThreadOwned<Counted>();
      ++first.uses;
      Counted& again = arc::ThreadOwned<Counted>();
      if (&first == &again && again.uses == 1) ++sameObject;
    });
  }
  for (auto& w : workers) w.join();  // join waits for the threads' ends
  EXPECT_EQ(sameObject.load(), 4);
  EXPECT_EQ(made.load() - before, 4);
  EXPECT_EQ(deleted.load(), made.load());

  // The test's own thread gets one of its own, not a worker's.
  Counted& mine = arc::ThreadOwned<Counted>();
  EXPECT_EQ(mine.uses, 0);
  EXPECT_EQ(made.load() - before, 5);
}

TEST(ThreadOwned, TheCallingThreadsObjectGoesWithTheSlot) {
  int destroyed = 0;
  static int* counter;
  counter = &destroyed;
  {
    arc::ThreadSlot slot([](void* p) {
      ++*counter;
      delete static_cast<int*>(p);
    });
    slot.Set(new int(7));
    EXPECT_EQ(*static_cast<int*>(slot.Get()), 7);
  }
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
