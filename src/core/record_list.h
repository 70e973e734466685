#pragma once
// An ordered list of records with a current element.
//
// The school's lists (students, subjects, forms, ...) are walked by many
// lookups. Some of them must leave the list's current element where it was,
// others leave it at the record they found. RecordList keeps the records in
// order and a separate current position so both kinds can be written plainly.
//
// Records are held through shared pointers: a record keeps its address while
// the list grows or is sorted, so a weak reference to it (see WeakRef) stays
// valid until the record is removed or the list is cleared.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace core {

template <class T>
class RecordList {
  using Slots = std::vector<std::shared_ptr<T>>;

  template <class Base, class V>
  class Iter {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::remove_const_t<V>;
    using difference_type = std::ptrdiff_t;
    using pointer = V*;
    using reference = V&;

    Iter() = default;
    explicit Iter(Base it) : it_(it) {}
    reference operator*() const { return **it_; }
    pointer operator->() const { return it_->get(); }
    Iter& operator++() { ++it_; return *this; }
    Iter operator++(int) { Iter old = *this; ++it_; return old; }
    Iter& operator--() { --it_; return *this; }
    Iter operator--(int) { Iter old = *this; --it_; return old; }
    Iter& operator+=(difference_type n) { it_ += n; return *this; }
    Iter& operator-=(difference_type n) { it_ -= n; return *this; }
    Iter operator+(difference_type n) const { return Iter(it_ + n); }
    Iter operator-(difference_type n) const { return Iter(it_ - n); }
    difference_type operator-(const Iter& o) const { return it_ - o.it_; }
    reference operator[](difference_type n) const { return *it_[n]; }
    bool operator==(const Iter& o) const { return it_ == o.it_; }
    auto operator<=>(const Iter& o) const { return it_ <=> o.it_; }

   private:
    Base it_{};
  };

 public:
  using value_type = T;
  // Iterating never moves the current element.
  using iterator = Iter<typename Slots::iterator, T>;
  using const_iterator = Iter<typename Slots::const_iterator, const T>;

  iterator begin() { return iterator(items_.begin()); }
  iterator end() { return iterator(items_.end()); }
  const_iterator begin() const { return const_iterator(items_.begin()); }
  const_iterator end() const { return const_iterator(items_.end()); }

  std::size_t size() const noexcept { return items_.size(); }
  bool empty() const noexcept { return items_.empty(); }
  T& operator[](std::size_t i) { return *items_[i]; }
  const T& operator[](std::size_t i) const { return *items_[i]; }

  // Appends a record at the end; it becomes the current element.
  T& Add(T record = T{}) {
    items_.push_back(std::make_shared<T>(std::move(record)));
    current_ = items_.size() - 1;
    return *items_.back();
  }

  // Inserts a record before index (at the end when index is past it); the
  // current element stays on the same record.
  T& Insert(std::size_t index, T record = T{}) {
    if (index > items_.size()) index = items_.size();
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::make_shared<T>(std::move(record)));
    if (current_ && *current_ >= index) ++*current_;
    return *items_[index];
  }

  // Removes every record; no element is current afterwards.
  void Clear() {
    items_.clear();
    current_.reset();
  }

  // Removes the record at index. When it was the current element, the record
  // before it becomes current (none when it was the first).
  void Remove(std::size_t index) {
    if (index >= items_.size()) return;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    if (!current_) return;
    if (*current_ == index) {
      current_ = index == 0 ? std::nullopt : std::optional<std::size_t>(index - 1);
    } else if (*current_ > index) {
      --*current_;
    }
  }

  // --- the current element -------------------------------------------------

  T* Current() { return current_ ? items_[*current_].get() : nullptr; }
  const T* Current() const { return current_ ? items_[*current_].get() : nullptr; }
  std::optional<std::size_t> CurrentIndex() const { return current_; }

  // Makes the record at index current; an index outside the list (or none)
  // leaves no element current.
  void SetCurrentIndex(std::optional<std::size_t> index) {
    current_ = (index && *index < items_.size()) ? index : std::nullopt;
  }

  // Moves the current element to the first record; nullptr for an empty list.
  T* SelectFirst() {
    SetCurrentIndex(0);
    return Current();
  }

  // Moves the current element one record on. At the end of the list it stays
  // on the last record and nullptr is returned; with no current element it
  // moves to the first record.
  T* SelectNext() {
    std::size_t next = current_ ? *current_ + 1 : 0;
    if (next >= items_.size()) return nullptr;
    current_ = next;
    return Current();
  }

  // Remembers the current element and restores it when it goes out of scope
  // (the "keeps" lookups). When the remembered record was removed meanwhile,
  // no element is current afterwards.
  class PositionKeeper {
   public:
    explicit PositionKeeper(RecordList& list)
        : list_(list), remembered_(list.current_ ? list.items_[*list.current_] : nullptr) {}
    PositionKeeper(const PositionKeeper&) = delete;
    PositionKeeper& operator=(const PositionKeeper&) = delete;
    ~PositionKeeper() { list_.current_ = list_.IndexOf(remembered_.get()); }

   private:
    RecordList& list_;
    std::shared_ptr<T> remembered_;
  };
  [[nodiscard]] PositionKeeper KeepPosition() { return PositionKeeper(*this); }

  // Walks the list from the first record and returns the first record for which
  // pred holds, or nullptr. The current element is the same afterwards.
  template <class Pred>
  T* FindKeep(Pred pred) {
    for (auto& item : items_) {
      if (pred(static_cast<const T&>(*item))) return item.get();
    }
    return nullptr;
  }
  template <class Pred>
  const T* FindKeep(Pred pred) const {
    for (const auto& item : items_) {
      if (pred(static_cast<const T&>(*item))) return item.get();
    }
    return nullptr;
  }

  // Walks the list from the first record and stops at the first record for
  // which pred holds; that record is then the current element. When none
  // matches, the walk ends on the last record, which stays current (no
  // element for an empty list), and nullptr is returned.
  template <class Pred>
  T* FindLeaveAtHit(Pred pred) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (pred(static_cast<const T&>(*items_[i]))) {
        current_ = i;
        return items_[i].get();
      }
    }
    current_ = items_.empty() ? std::nullopt : std::optional<std::size_t>(items_.size() - 1);
    return nullptr;
  }

  // Sorts the records (stable); the current element stays on the same record.
  template <class Less>
  void Sort(Less less) {
    T* cur = Current();
    std::stable_sort(items_.begin(), items_.end(),
                     [&](const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
                       return less(static_cast<const T&>(*a), static_cast<const T&>(*b));
                     });
    current_ = IndexOf(cur);
  }

  // A reference to the record at index that does not keep it alive: it
  // expires when the record is removed or the list is cleared.
  std::weak_ptr<T> WeakRef(std::size_t index) const {
    return index < items_.size() ? std::weak_ptr<T>(items_[index]) : std::weak_ptr<T>();
  }

  // The index of a record of this list, found by its address.
  std::optional<std::size_t> IndexOf(const T* record) const {
    if (record == nullptr) return std::nullopt;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (items_[i].get() == record) return i;
    }
    return std::nullopt;
  }

 private:
  Slots items_;
  std::optional<std::size_t> current_;
};

}  // namespace core
