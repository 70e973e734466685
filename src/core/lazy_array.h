#pragma once
// A fixed-size array of N elements whose storage is made the first time an
// element is reached. A global of this type is all zeros until then: it is
// not constructed element by element before main and takes no memory while
// unused. Used like std::array (operator[], begin/end, size); assigning
// another array copies its elements, an untouched one (as in `table = {}`)
// counting as N default elements, so `table = {}` resets every element.
//
// Making the storage is safe from any thread; the elements are no more
// guarded than those of a std::array. The storage, once made, stays at one
// address until the array is destroyed.

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>

namespace core {

template <class T, std::size_t N>
class LazyArray {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = T*;
  using const_iterator = const T*;

  constexpr LazyArray() noexcept = default;
  LazyArray(const LazyArray&) = delete;
  LazyArray& operator=(const LazyArray& other) {
    if (&other == this) return *this;
    Storage* from = other.items_.load(std::memory_order_acquire);
    if (from == nullptr) {
      if (items_.load(std::memory_order_acquire) == nullptr) return *this;  // both all defaults
      for (T& item : Items()) item = T{};
    } else {
      Items() = *from;
    }
    return *this;
  }
  ~LazyArray() { delete items_.load(std::memory_order_acquire); }

  static constexpr size_type size() noexcept { return N; }

  T& operator[](size_type i) { return Items()[i]; }
  const T& operator[](size_type i) const { return Items()[i]; }

  iterator begin() { return Items().data(); }
  iterator end() { return Items().data() + N; }
  const_iterator begin() const { return Items().data(); }
  const_iterator end() const { return Items().data() + N; }

 private:
  using Storage = std::array<T, N>;

  Storage& Items() const {
    Storage* items = items_.load(std::memory_order_acquire);
    return items != nullptr ? *items : Make();
  }

  [[gnu::noinline]] Storage& Make() const {
    std::call_once(made_, [this] { items_.store(new Storage(), std::memory_order_release); });
    return *items_.load(std::memory_order_acquire);
  }

  mutable std::once_flag made_;
  mutable std::atomic<Storage*> items_{nullptr};
};

}  // namespace core
