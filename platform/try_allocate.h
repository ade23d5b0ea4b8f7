// Memory that a step can do without: asked of the system directly, so that a
// shortage gives an empty result instead of ending the run. (operator new,
// std::nothrow included, calls the program's failure handler, which ends the
// process with "Virtual memory exceeded" when the worker threads have no
// memory to give back.) For room whose absence only costs time: a sort that
// then works in place, or on one thread.
#ifndef VEMRA32_PLATFORM_TRY_ALLOCATE_H_
#define VEMRA32_PLATFORM_TRY_ALLOCATE_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace vemra32 {

struct FreeMemory {
  void operator()(void* block) const { std::free(block); }
};

// Owns the room for trivial items that tryAllocate returns; null when none.
template <class T>
using TriedArray = std::unique_ptr<T[], FreeMemory>;

// Room for `count` items, uninitialised, or null when the system refuses.
template <class T>
TriedArray<T> tryAllocate(std::size_t count) {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  if (count > SIZE_MAX / sizeof(T)) return nullptr;
  const std::size_t bytes = count * sizeof(T);
  return TriedArray<T>(static_cast<T*>(std::malloc(bytes)));
}

}  // namespace vemra32

#endif  // VEMRA32_PLATFORM_TRY_ALLOCATE_H_
