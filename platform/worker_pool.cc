#include "platform/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "common/tuning.h"
#include "platform/os.h"

namespace vemra32 {
namespace {

// The calling thread is the last of MaxThreads.
constexpr std::size_t MaxWorkers = MaxThreads - 1;

thread_local bool insideJob = false;

// One parallel job; lives on the stack of the thread that runs it.
struct Job {
  std::size_t count = 0;
  TaskFunction function = nullptr;
  void* context = nullptr;
  std::atomic<std::size_t> next{0};
  std::size_t helpersAllowed = 0;  // workers with a smaller index may join
  std::size_t helpers = 0;         // workers inside the job; guarded by the pool's mutex
};

// Workers join the current job when they wake; the caller waits only for the
// workers that joined, so a worker that the system schedules late delays no
// one.
class Pool {
 public:
  // Where the system asks for it, workers end before the process does: none
  // is left waiting while the runtime tears down what it waits on.
  Pool() {
    os::shareOneHeap();
    if (os::threadsEndBeforeExit()) std::atexit([] { releaseWorkers(); });
  }

  std::size_t workers() {
    std::lock_guard lock(mutex_);
    return workers_;
  }

  // Ends every worker and gives its memory back; later jobs run on the
  // calling thread. Precondition: no job of this thread is running.
  bool release() {
    std::lock_guard oneJobAtATime(runMutex_);
    std::size_t ended;
    {
      std::lock_guard lock(mutex_);
      ended = workers_;
      stopping_ = true;
      startRefused_ = true;
    }
    wake_.notify_all();
    for (std::size_t i = 0; i < ended; ++i) os::joinThread(workerRecords_[i].thread);
    std::lock_guard lock(mutex_);
    workers_ = 0;
    return ended != 0;
  }

  void run(std::size_t threads, std::size_t count, TaskFunction function, void* context) {
    std::lock_guard oneJobAtATime(runMutex_);
    Job job;
    job.count = count;
    job.function = function;
    job.context = context;
    {
      std::lock_guard lock(mutex_);
      startWorkers(std::min(threads - 1, MaxWorkers));
      job.helpersAllowed = std::min(threads - 1, workers_);
      current_ = &job;
      ++generation_;
    }
    wake_.notify_all();
    work(job);
    std::unique_lock lock(mutex_);
    current_ = nullptr;
    done_.wait(lock, [&] { return job.helpers == 0; });
  }

 private:
  // Starts workers until `wanted` run; once the system refuses one, no more
  // are tried. Called with mutex_ held.
  void startWorkers(std::size_t wanted) {
    while (!startRefused_ && workers_ < wanted) {
      Worker& worker = workerRecords_[workers_];
      worker.pool = this;
      worker.index = workers_;
      if (!os::startThread(worker.thread, &Pool::workerMain, &worker, WorkerStackBytes)) {
        startRefused_ = true;
        break;
      }
      ++workers_;
    }
  }

  struct Worker {
    Pool* pool = nullptr;
    std::size_t index = 0;
    os::Thread thread;
  };

  // Workers allocate nothing: their records live in the pool.
  static void workerMain(void* start) {
    const Worker& worker = *static_cast<const Worker*>(start);
    worker.pool->serve(worker.index);
  }

  void serve(std::size_t index) {
    insideJob = true;
    std::uint64_t seen = 0;
    for (;;) {
      Job* job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] {
          return stopping_ ||
                 (current_ != nullptr && generation_ != seen && index < current_->helpersAllowed);
        });
        if (stopping_) return;
        seen = generation_;
        job = current_;
        ++job->helpers;
      }
      work(*job);
      std::lock_guard lock(mutex_);
      if (--job->helpers == 0) done_.notify_all();
    }
  }

  static void work(Job& job) {
    bool wasInside = insideJob;
    insideJob = true;
    for (std::size_t task; (task = job.next.fetch_add(1)) < job.count;)
      job.function(job.context, task);
    insideJob = wasInside;
  }

  std::mutex runMutex_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  Job* current_ = nullptr;
  std::size_t workers_ = 0;
  Worker workerRecords_[MaxWorkers] = {};
  bool startRefused_ = false;
  bool stopping_ = false;
  std::uint64_t generation_ = 0;
};

std::atomic<Pool*> made{nullptr};

// Never destroyed: workers may still be waiting when the process ends.
Pool& pool() {
  static Pool* const instance = [] {
    auto* pool = new Pool;
    made.store(pool);
    return pool;
  }();
  return *instance;
}

}  // namespace

std::size_t runningWorkers() { return pool().workers(); }

bool releaseWorkers() {
  Pool* existing = made.load();
  return existing != nullptr && !insideJob && existing->release();
}

void runOnPool(std::size_t threads, std::size_t count, TaskFunction function, void* context) {
  if (count <= 1 || insideJob || threads <= 1) {
    for (std::size_t task = 0; task < count; ++task) function(context, task);
    return;
  }
  pool().run(threads, count, function, context);
}

}  // namespace vemra32
