// TaskQueue is a set of tasks for the threads of a budget, taken biggest
// first, that tasks may add to while it runs: a task that splits its work
// hands the pieces it will not do itself to threads that are free, and a
// task may share a loop with the threads that are idle, or that stop between
// the steps of their own tasks to help. The queue owns copies of its tasks;
// what they point to belongs to the caller.
#ifndef VEMRA32_PLATFORM_TASK_QUEUE_H_
#define VEMRA32_PLATFORM_TASK_QUEUE_H_

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "common/tuning.h"
#include "platform/parallel.h"
#include "platform/thread_budget.h"

namespace vemra32 {

// Task: copyable, with size(), the work it stands for; bigger tasks are
// taken first.
template <class Task>
class TaskQueue {
 public:
  // Room for `capacity` tasks at once, made here so that adding one never
  // allocates; more may be added than that, at the cost of an allocation.
  explicit TaskQueue(std::size_t capacity) {
    tasks_.reserve(capacity);
    shares_.reserve(MaxOpenLoops);
  }

  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  void add(const Task& task) {
    bool someoneWaits;
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(task);
      std::push_heap(tasks_.begin(), tasks_.end(), smaller);
      someoneWaits = idle_ != 0;
    }
    if (someoneWaits) changed_.notify_one();
  }

  // From inside a task: calls body(part) for every part in [0, parts), on the
  // calling thread and on those that are idle meanwhile; returns when all
  // have returned.
  template <class Body>
  void shareLoop(std::size_t parts, Body body) {
    Share share{parts,
                [](void* context, std::size_t part) { (*static_cast<Body*>(context))(part); },
                &body};
    bool someoneWaits;
    {
      std::lock_guard lock(mutex_);
      shares_.push_back(&share);
      open_.store(shares_.size(), std::memory_order_relaxed);
      someoneWaits = idle_ != 0;
    }
    if (someoneWaits) changed_.notify_all();
    share.runParts();
    std::unique_lock lock(mutex_);
    std::erase(shares_, &share);
    open_.store(shares_.size(), std::memory_order_relaxed);
    helped_.wait(lock, [&] { return share.helpers == 0; });
  }

  // From inside a task, between two steps of its work: helps with the loops
  // that other tasks share at the moment, if any, before the task goes on.
  // REQUIRES: the calling thread shares no loop of its own.
  void helpWithOpenLoops() {
    if (open_.load(std::memory_order_relaxed) == 0) return;
    std::unique_lock lock(mutex_);
    while (helpWithALoop(lock)) {
    }
  }

  // Calls body(task) for every task added before or during the run, each
  // once, on the threads of `budget`; returns when all have returned and no
  // task is left.
  template <class Body>
  void run(ThreadBudget budget, Body body) {
    parallelTasks(budget, budget.threads(), [&](std::size_t) { work(body); });
  }

 private:
  // As many loops as there can be threads.
  static constexpr std::size_t MaxOpenLoops = MaxThreads;

  // The parts of a loop that a task shares: taken one at a time by whoever
  // comes first.
  struct Share {
    std::size_t parts;
    void (*function)(void* context, std::size_t part);
    void* context;
    std::atomic<std::size_t> next{0};
    std::size_t helpers = 0;  // threads other than the owner inside; guarded by mutex_

    bool taken() const { return next.load(std::memory_order_relaxed) >= parts; }
    void runParts() {
      for (std::size_t part; (part = next.fetch_add(1, std::memory_order_relaxed)) < parts;) {
        function(context, part);
      }
    }
  };

  static bool smaller(const Task& a, const Task& b) { return a.size() < b.size(); }

  // Helps with a shared loop if one is open; false if none is.
  bool helpWithALoop(std::unique_lock<std::mutex>& lock) {
    while (!shares_.empty() && shares_.back()->taken()) shares_.pop_back();
    open_.store(shares_.size(), std::memory_order_relaxed);
    if (shares_.empty()) return false;
    Share* share = shares_.back();
    ++share->helpers;
    lock.unlock();
    share->runParts();
    lock.lock();
    if (--share->helpers == 0) helped_.notify_all();
    return true;
  }

  template <class Body>
  void work(Body& body) {
    std::unique_lock lock(mutex_);
    while (true) {
      if (helpWithALoop(lock)) continue;
      if (!tasks_.empty()) {
        std::pop_heap(tasks_.begin(), tasks_.end(), smaller);
        Task task = tasks_.back();
        tasks_.pop_back();
        ++running_;
        lock.unlock();
        body(task);
        lock.lock();
        --running_;
        if (running_ == 0 && tasks_.empty() && idle_ != 0) changed_.notify_all();
        continue;
      }
      if (running_ == 0) return;  // nothing left, and nothing running can add more
      ++idle_;
      changed_.wait(lock);
      --idle_;
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::condition_variable helped_;
  std::vector<Task> tasks_;           // a heap, biggest on top
  std::vector<Share*> shares_;        // loops open for help, the latest last
  std::atomic<std::size_t> open_{0};  // shares_.size(), read without mutex_ as a hint
  std::size_t running_ = 0;
  std::size_t idle_ = 0;
};

}  // namespace vemra32

#endif  // VEMRA32_PLATFORM_TASK_QUEUE_H_
