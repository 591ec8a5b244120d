#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

// A small growable array that owns its elements. The capacity starts at 4 and doubles; the
// array comes from operator new[] (class-type elements default-constructed, then filled by
// assignment). Elements are compared with == by locate, intern and removeItem. Not
// copyable (a copy would share the array); moves hand it over. Not guarded.
template <class T>
class Vector
{
public:
   Vector() = default;
   Vector(const Vector&) = delete;
   Vector& operator=(const Vector&) = delete;
   Vector(Vector&& other) noexcept
      : buffer_(std::exchange(other.buffer_, nullptr)), length_(std::exchange(other.length_, 0u)),
        capacity_(std::exchange(other.capacity_, 0u))
   {
   }
   Vector& operator=(Vector&& other) noexcept
   {
      if (this != &other) {
         delete[] buffer_;
         buffer_ = std::exchange(other.buffer_, nullptr);
         length_ = std::exchange(other.length_, 0u);
         capacity_ = std::exchange(other.capacity_, 0u);
      }
      return *this;
   }

   virtual ~Vector() { delete[] buffer_; }

   // Appends item; item may be an element of this vector.
   virtual void add(const T& item)
   {
      if (length_ < capacity_) {
         buffer_[length_++] = item;
         return;
      }
      T copy(item); // item may live in the array about to be replaced
      resizeFor(length_ + 1);
      buffer_[length_++] = std::move(copy);
   }

   virtual void push_back(const T& item) { add(item); }

   // Linear search with ==: true and its index when found; false and index = length
   // otherwise.
   virtual bool locate(const T& item, unsigned& index) const
   {
      for (unsigned i = 0; i < length_; ++i)
         if (buffer_[i] == item) {
            index = i;
            return true;
         }
      index = length_;
      return false;
   }

   // Appends item unless it is present: true when appended; index is its position.
   virtual bool intern(const T& item, unsigned& index)
   {
      if (locate(item, index))
         return false;
      insert(item, index);
      return true;
   }

   // Inserts item before pos (pos <= length); item may be an element of this vector.
   virtual void insert(const T& item, unsigned pos)
   {
      T copy(item);
      resizeFor(length_ + 1);
      for (unsigned i = length_; i > pos; --i)
         buffer_[i] = std::move(buffer_[i - 1]);
      buffer_[pos] = std::move(copy);
      ++length_;
   }

   // Removes the element at pos; the freed slot is reset to an empty value.
   virtual bool removeIdx(unsigned pos)
   {
      if (pos >= length_)
         return false;
      for (unsigned i = pos + 1; i < length_; ++i)
         buffer_[i - 1] = std::move(buffer_[i]);
      buffer_[--length_] = T();
      return true;
   }

   // Removes the elements first to end - 1 (end <= length); first >= end removes nothing.
   virtual bool remove(unsigned first, unsigned end)
   {
      if (first >= end)
         return true;
      const unsigned count = end - first;
      for (unsigned i = end; i < length_; ++i)
         buffer_[i - count] = std::move(buffer_[i]);
      for (unsigned i = length_ - count; i < length_; ++i)
         buffer_[i] = T();
      length_ -= count;
      return true;
   }

   virtual bool removeItem(const T& item)
   {
      unsigned index;
      return locate(item, index) && removeIdx(index);
   }

   // Releases the array: empty with capacity 0.
   virtual void clear() { resizeFor(0); }

   // Takes over other's array, length and capacity; other becomes empty.
   virtual void consume(Vector& other)
   {
      if (&other == this)
         return;
      *this = std::move(other);
   }

   // Makes room for n elements: n 0 releases the array; otherwise the capacity (4 when
   // there is none) doubles until it holds n. The length does not change.
   void resizeFor(unsigned n)
   {
      if (n == 0) {
         delete[] buffer_;
         buffer_ = nullptr;
         length_ = capacity_ = 0;
         return;
      }
      if (capacity_ >= n)
         return;
      uint64_t capacity = capacity_ ? capacity_ : 4;
      while (capacity < n)
         capacity *= 2;
      if (capacity > UINT32_MAX)
         capacity = UINT32_MAX;
      T* grown = new T[capacity];
      for (unsigned i = 0; i < length_; ++i)
         grown[i] = std::move(buffer_[i]);
      delete[] buffer_;
      buffer_ = grown;
      capacity_ = static_cast<uint32_t>(capacity);
   }

   void purge()
      requires std::is_class_v<T>
   {
      clear();
   }

   void at(unsigned index, T value)
      requires std::is_class_v<T>
   {
      buffer_[index] = std::move(value);
   }

   unsigned size() const { return length_; }
   unsigned capacity() const { return capacity_; }
   bool empty() const { return length_ == 0; }
   T& operator[](unsigned index) { return buffer_[index]; }
   const T& operator[](unsigned index) const { return buffer_[index]; }
   T* begin() { return buffer_; }
   T* end() { return buffer_ + length_; }
   const T* begin() const { return buffer_; }
   const T* end() const { return buffer_ + length_; }

private:
   T* buffer_ = nullptr;
   uint32_t length_ = 0;
   uint32_t capacity_ = 0;
};
