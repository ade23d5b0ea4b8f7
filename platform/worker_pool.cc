#include "platform/worker_pool.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace vemra32 {
namespace {

constexpr std::size_t WorkerStackBytes = std::size_t{1} << 20;
constexpr std::size_t MaxThreads = 64;

thread_local bool insideJob = false;

struct Job {
  std::size_t count = 0;
  TaskFunction function = nullptr;
  void* context = nullptr;
  std::atomic<std::size_t> next{0};
};

class Pool {
 public:
  Pool() { start(); }

  std::size_t threads() const { return workers_ + 1; }

  void run(std::size_t count, TaskFunction function, void* context) {
    {
      std::lock_guard lock(mutex_);
      job_.count = count;
      job_.function = function;
      job_.context = context;
      job_.next.store(0);
      busy_ = workers_;
      ++generation_;
    }
    wake_.notify_all();
    work();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
  }

 private:
  void start() {
    long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    std::size_t wanted = std::clamp<long>(online, 1, MaxThreads) - 1;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return;
    pthread_attr_setstacksize(&attributes, WorkerStackBytes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    for (std::size_t i = 0; i < wanted; ++i) {
      pthread_t thread;
      if (pthread_create(&thread, &attributes, &Pool::workerMain, this) != 0) break;
      ++workers_;
    }
    pthread_attr_destroy(&attributes);
  }

  static void* workerMain(void* self) {
    static_cast<Pool*>(self)->serve();
    return nullptr;
  }

  void serve() {
    insideJob = true;
    std::uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return generation_ != seen; });
        seen = generation_;
      }
      work();
      std::lock_guard lock(mutex_);
      if (--busy_ == 0) done_.notify_one();
    }
  }

  void work() {
    bool wasInside = insideJob;
    insideJob = true;
    for (std::size_t task; (task = job_.next.fetch_add(1)) < job_.count;) {
      job_.function(job_.context, task);
    }
    insideJob = wasInside;
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  Job job_;
  std::size_t workers_ = 0;
  std::size_t busy_ = 0;
  std::uint64_t generation_ = 0;
};

// Never destroyed: workers may still be waiting when the process ends.
Pool& pool() {
  static Pool* const instance = new Pool;
  return *instance;
}

}  // namespace

std::size_t poolThreads() { return pool().threads(); }

void runOnPool(std::size_t count, TaskFunction function, void* context) {
  if (count <= 1 || insideJob || poolThreads() == 1) {
    for (std::size_t task = 0; task < count; ++task) function(context, task);
    return;
  }
  pool().run(count, function, context);
}

}  // namespace vemra32
