#include "platform/task_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

#include "platform/thread_budget.h"

namespace vemra32 {
namespace {

// A range of numbers to visit; a task bigger than a few numbers splits off
// its upper half as a new task, as a sort hands on the pieces it will not
// do itself.
struct Span {
  std::size_t begin;
  std::size_t end;
  std::size_t size() const { return end - begin; }
};

// Every number must be visited once, with tasks added while the queue runs,
// on one thread and on several.
TEST(TaskQueue, RunsEveryTaskOnceAlsoThoseAddedWhileRunning) {
  for (std::size_t threads : {1, 2, 5}) {
    constexpr std::size_t Count = 100000;
    std::vector<std::atomic<int>> visits(Count);
    TaskQueue<Span> queue(64);
    queue.add({0, Count / 3});
    queue.add({Count / 3, Count});
    queue.run(ThreadBudget::fixed(threads), [&](Span span) {
      while (span.size() > 16) {
        std::size_t middle = span.begin + span.size() / 2;
        queue.add({middle, span.end});
        span.end = middle;
      }
      for (std::size_t i = span.begin; i < span.end; ++i) visits[i].fetch_add(1);
    });
    for (std::size_t i = 0; i < Count; ++i) ASSERT_EQ(visits[i].load(), 1) << i << ", " << threads;
  }
}

// A shared loop runs every part once and returns only when all have
// returned, also while other tasks keep threads busy or idle.
TEST(TaskQueue, ASharedLoopRunsEveryPartOnceBeforeItReturns) {
  for (std::size_t threads : {1, 3, 8}) {
    constexpr std::size_t Tasks = 40;
    constexpr std::size_t Parts = 13;
    std::vector<std::atomic<int>> parts(Tasks * Parts);
    std::atomic<std::size_t> wrong{0};
    TaskQueue<Span> queue(Tasks);
    for (std::size_t task = 0; task < Tasks; ++task) queue.add({task, task + 1 + task % 4});
    queue.run(ThreadBudget::fixed(threads), [&](Span span) {
      queue.shareLoop(Parts,
                      [&](std::size_t part) { parts[span.begin * Parts + part].fetch_add(1); });
      for (std::size_t part = 0; part < Parts; ++part) {
        if (parts[span.begin * Parts + part].load() != 1) wrong.fetch_add(1);
      }
    });
    EXPECT_EQ(wrong.load(), 0u) << threads << " threads";
    for (auto& part : parts) ASSERT_EQ(part.load(), 1) << threads << " threads";
  }
}

// A task that stops to help takes parts of a loop that another task shares,
// on its own thread: the loop's owner, task 2, opens it only once task 1 is
// running, and its own part waits until the other thread has taken one.
TEST(TaskQueue, ATaskThatStopsToHelpTakesPartsOfAnOpenLoop) {
  constexpr std::size_t Parts = 6;
  constexpr auto Patience = std::chrono::seconds(20);
  std::atomic<bool> helperRunning{false};
  std::atomic<std::size_t> helped{0};
  std::vector<std::atomic<int>> parts(Parts);
  bool ownerWaitedInVain = false;
  bool helperWaitedInVain = false;
  TaskQueue<Span> queue(2);
  queue.add({0, 2});
  queue.add({0, 1});
  queue.run(ThreadBudget::fixed(2), [&](Span span) {
    const auto start = std::chrono::steady_clock::now();
    auto patient = [&] { return std::chrono::steady_clock::now() - start < Patience; };
    if (span.size() == 1) {
      helperRunning = true;
      while (helped.load() == 0 && patient()) queue.helpWithOpenLoops();
      helperWaitedInVain = helped.load() == 0;
      return;
    }
    while (!helperRunning && patient()) std::this_thread::yield();
    const std::thread::id owner = std::this_thread::get_id();
    queue.shareLoop(Parts, [&](std::size_t part) {
      parts[part].fetch_add(1);
      if (std::this_thread::get_id() != owner) {
        helped.fetch_add(1);
        return;
      }
      while (helped.load() == 0 && patient()) std::this_thread::yield();
      if (helped.load() == 0) ownerWaitedInVain = true;
    });
  });
  EXPECT_FALSE(ownerWaitedInVain);
  EXPECT_FALSE(helperWaitedInVain);
  EXPECT_GT(helped.load(), 0u);
  for (auto& part : parts) EXPECT_EQ(part.load(), 1);
}

TEST(TaskQueue, TakesTheBiggestTaskFirst) {
  TaskQueue<Span> queue(8);
  for (std::size_t size : {3, 9, 1, 7}) queue.add({0, size});
  std::vector<std::size_t> taken;
  queue.run(ThreadBudget(1), [&](Span span) { taken.push_back(span.size()); });
  EXPECT_EQ(taken, (std::vector<std::size_t>{9, 7, 3, 1}));
}

}  // namespace
}  // namespace vemra32
