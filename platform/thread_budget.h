// ThreadBudget is how many threads, the calling thread included, a piece of
// parallel work may use. A run makes one budget where it begins, from the
// processors the process may use, and hands it to every step; a step narrows
// it to the work it has (forWork) and passes it on. There is no process-wide
// limit: two steps with different budgets never affect each other.
#ifndef VEMRA32_PLATFORM_THREAD_BUDGET_H_
#define VEMRA32_PLATFORM_THREAD_BUDGET_H_

#include <algorithm>
#include <cstddef>

#include "common/tuning.h"

namespace vemra32 {

class ThreadBudget {
 public:
  // The work a step needs before a second thread pays, and the work each
  // further one needs; a record counts as RecordWork bytes (see
  // common/tuning.h).
  static constexpr std::size_t SecondThreadWork = vemra32::SecondThreadWork;
  static constexpr std::size_t WorkPerThread = vemra32::WorkPerThread;
  static constexpr std::size_t RecordWork = vemra32::RecordWork;

  // One thread: everything runs on the calling thread.
  ThreadBudget() = default;
  // At least one thread.
  explicit ThreadBudget(std::size_t threads) : threads_(std::max<std::size_t>(threads, 1)) {}

  // One thread for every processor this process may use (taskset, cpusets).
  static ThreadBudget forThisProcess();
  // `threads` threads for every step, however little work it has: for tests
  // that must reach the parallel code with small inputs.
  static ThreadBudget fixed(std::size_t threads) {
    ThreadBudget budget(threads);
    budget.sizedToWork_ = false;
    return budget;
  }

  std::size_t threads() const { return threads_; }
  // False for a fixed budget: a step then takes its parallel way however
  // little work it has.
  bool sizedToWork() const { return sizedToWork_; }

  // This budget cut down to work over `bytes` of text in `records` records
  // (0 when not known yet): one thread below SecondThreadWork units of work,
  // else one per WorkPerThread units.
  ThreadBudget forWork(std::size_t bytes, std::size_t records) const {
    if (!sizedToWork_) return *this;
    std::size_t work = bytes + RecordWork * records;
    if (work < SecondThreadWork) return ThreadBudget(1);
    return ThreadBudget(std::min(threads_, work / WorkPerThread + 1));
  }

  // This budget cut down to reading or decoding `bytes` of text whose
  // records are not counted yet: they are reckoned at one for every
  // RecordWork bytes, as many as short lines make. Most of this work is
  // first touches of fresh memory, which gain from more threads.
  ThreadBudget forText(std::size_t bytes) const { return forWork(bytes, bytes / RecordWork); }

 private:
  std::size_t threads_ = 1;
  bool sizedToWork_ = true;
};

}  // namespace vemra32

#endif  // VEMRA32_PLATFORM_THREAD_BUDGET_H_
