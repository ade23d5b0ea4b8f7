// The program's worker threads, one pool for the process. Workers start when
// a job first asks for them, wait blocked (not spinning) between jobs, and
// live until the process ends or releaseWorkers ends them. A thread that
// cannot be started (no memory, a limit on address space or threads) is
// simply not used: jobs then run on fewer threads, at worst on the calling
// thread alone.
#ifndef VEMRA32_PLATFORM_WORKER_POOL_H_
#define VEMRA32_PLATFORM_WORKER_POOL_H_

#include <cstddef>

namespace vemra32 {

// The work of one job: run(context, task) for every task of the job.
using TaskFunction = void (*)(void* context, std::size_t task);

// Runs function(context, task) once for every task in [0, count) on at most
// `threads` threads, the calling thread included; returns when all have
// finished. Starts the workers the job may use that are not running yet.
// Called from inside a task, it runs the tasks on the calling thread.
void runOnPool(std::size_t threads, std::size_t count, TaskFunction function, void* context);

// How many workers are running (for tests).
std::size_t runningWorkers();

// Ends the workers and unmaps their stacks, so that a failed allocation of
// the calling thread can be tried again with that memory; from then on every
// job runs on its calling thread alone. Returns false, doing nothing, when no
// worker runs or when called from inside a task. Allocates nothing.
bool releaseWorkers();

}  // namespace vemra32

#endif  // VEMRA32_PLATFORM_WORKER_POOL_H_
