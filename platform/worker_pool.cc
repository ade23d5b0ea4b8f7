#include "platform/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>

#include "platform/os.h"

namespace vemra32 {
namespace {

constexpr std::size_t WorkerStackBytes = std::size_t{1} << 20;
constexpr std::size_t MaxWorkers = 63;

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
  std::size_t workers() {
    std::lock_guard lock(mutex_);
    return workers_;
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
      Worker* worker = new (std::nothrow) Worker{this, workers_};
      if (worker == nullptr || !os::startThread(&Pool::workerMain, worker, WorkerStackBytes)) {
        delete worker;
        startRefused_ = true;
        break;
      }
      ++workers_;
    }
  }

  struct Worker {
    Pool* pool;
    std::size_t index;
  };

  static void workerMain(void* start) {
    Worker worker = *static_cast<Worker*>(start);
    delete static_cast<Worker*>(start);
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
          return current_ != nullptr && generation_ != seen && index < current_->helpersAllowed;
        });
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
  bool startRefused_ = false;
  std::uint64_t generation_ = 0;
};

// Never destroyed: workers may still be waiting when the process ends.
Pool& pool() {
  static Pool* const instance = new Pool;
  return *instance;
}

}  // namespace

std::size_t runningWorkers() { return pool().workers(); }

void runOnPool(std::size_t threads, std::size_t count, TaskFunction function, void* context) {
  if (count <= 1 || insideJob || threads <= 1) {
    for (std::size_t task = 0; task < count; ++task) function(context, task);
    return;
  }
  pool().run(threads, count, function, context);
}

}  // namespace vemra32
