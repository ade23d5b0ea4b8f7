// RawVector is a std::vector for big arrays that are filled right afterwards:
// its resize leaves new elements of trivial types uninitialised (the zeroing
// pass and its page faults on one thread are saved).
#ifndef VEMRA32_PLATFORM_RAW_VECTOR_H_
#define VEMRA32_PLATFORM_RAW_VECTOR_H_

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace vemra32 {

template <class T>
struct DefaultInitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;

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
