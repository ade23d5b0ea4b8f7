#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace vemra32 {
namespace {

// Runs `count` tasks that each take a little while, so that every thread the
// pool lets in gets some; returns how often each task ran and, through
// `threads`, which threads ran them. At most `limit` threads may take part.
std::vector<int> runSlowTasks(std::size_t limit, std::size_t count,
                              std::set<std::thread::id>& threads) {
  struct Context {
    std::vector<std::atomic<int>> runs;
    std::mutex mutex;
    std::set<std::thread::id>* threads;
  } context{std::vector<std::atomic<int>>(count), {}, &threads};
  runOnPool(
      limit, count,
      [](void* raw, std::size_t task) {
        auto& c = *static_cast<Context*>(raw);
        c.runs[task].fetch_add(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::lock_guard lock(c.mutex);
        c.threads->insert(std::this_thread::get_id());
      },
      &context);
  std::vector<int> runs;
  for (auto& r : context.runs) runs.push_back(r.load());
  return runs;
}

// Jobs with different limits in turn: each keeps to its own, whatever ran
// before it. The pool starts workers when a job first asks for them.
TEST(WorkerPoolTest, EveryTaskRunsOnceAndNoMoreThreadsThanTheLimitTakePart) {
  for (std::size_t limit : {1, 4, 2, 8, 1, 3}) {
    SCOPED_TRACE(limit);
    std::set<std::thread::id> threads;
    EXPECT_EQ(runSlowTasks(limit, 200, threads), std::vector<int>(200, 1));
    EXPECT_LE(threads.size(), limit);
    EXPECT_GE(runningWorkers(), limit - 1);
    if (limit == 1) {
      EXPECT_EQ(threads, std::set{std::this_thread::get_id()});
    }
  }
}

// Released workers are gone for good, so this runs in a child process.
TEST(WorkerPoolDeathTest, ReleasedWorkersEndAndLaterJobsRunOnTheCaller) {
  // A forked child has only the forking thread: while the pool has no worker
  // it is whole there, and the child need not exec the test program again
  // (which a program run by qemu-user cannot do).
  GTEST_FLAG_SET(death_test_style, runningWorkers() == 0 ? "fast" : "threadsafe");
  auto releaseAndRunAgain = [] {
    std::set<std::thread::id> threads;
    runSlowTasks(4, 100, threads);
    if (runningWorkers() < 3 || !releaseWorkers() || runningWorkers() != 0) std::exit(1);
    threads.clear();
    if (runSlowTasks(4, 100, threads) != std::vector<int>(100, 1)) std::exit(2);
    if (threads != std::set{std::this_thread::get_id()}) std::exit(3);
    std::exit(releaseWorkers() ? 4 : 0);  // nothing left to release
  };
  EXPECT_EXIT(releaseAndRunAgain(), testing::ExitedWithCode(0), "");
}

TEST(WorkerPoolTest, AJobStartedInsideATaskRunsOnThatTaskThread) {
  struct Context {
    std::atomic<int> inner{0};
    std::atomic<int> foreign{0};
  } context;
  runOnPool(
      4, 8,
      [](void* raw, std::size_t) {
        auto& c = *static_cast<Context*>(raw);
        auto outer = std::this_thread::get_id();
        struct Inner {
          Context* c;
          std::thread::id outer;
        } inner{&c, outer};
        runOnPool(
            4, 16,
            [](void* rawInner, std::size_t) {
              auto& i = *static_cast<Inner*>(rawInner);
              i.c->inner.fetch_add(1);
              if (std::this_thread::get_id() != i.outer) i.c->foreign.fetch_add(1);
            },
            &inner);
      },
      &context);
  EXPECT_EQ(context.inner.load(), 8 * 16);
  EXPECT_EQ(context.foreign.load(), 0);
}

}  // namespace
}  // namespace vemra32
