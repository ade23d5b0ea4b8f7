// RawVector is a std::vector for big arrays that are filled right afterwards:
// its resize leaves new elements of trivial types uninitialised (the zeroing
// pass and its page faults on one thread are saved), and a block of
// HugePageBytes or more is offered huge pages.
#ifndef VEMRA32_PLATFORM_RAW_VECTOR_H_
#define VEMRA32_PLATFORM_RAW_VECTOR_H_

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/huge_pages.h"

namespace vemra32 {

template <class T>
struct DefaultInitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;

  T* allocate(std::size_t count) {
    T* block = std::allocator<T>::allocate(count);
    if (count >= HugePageBytes / sizeof(T)) preferHugePages(block, count * sizeof(T));
    return block;
  }

  template <class U>
  void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

template <class T>
using RawVector = std::vector<T, DefaultInitAllocator<T>>;

}  // namespace vemra32

#endif  // VEMRA32_PLATFORM_RAW_VECTOR_H_
