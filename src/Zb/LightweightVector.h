#pragma once

#include "OS/Ptr.h"

#include <utility>
#include <vector>

// A handle on one shared std::vector: copies share the vector and see every change made
// through any of them (no copy-on-write). A handle is never empty; the last one released
// deletes the vector and its elements. Not guarded: threads sharing one vector serialise
// their changes.
template <class T>
class LightweightVector
{
public:
   using VectorPtr = Zb::Ptr<std::vector<T>, Zb::DtorTraits, Zb::ExternalRefCountTraits>;
   using iterator = typename std::vector<T>::iterator;
   using const_iterator = typename std::vector<T>::const_iterator;

   LightweightVector()
      : vector_(new std::vector<T>())
   {
   }
   LightweightVector(const LightweightVector&) = default;
   LightweightVector& operator=(const LightweightVector&) = default;
   virtual ~LightweightVector() = default;

   // Appends a copy of item to the shared vector.
   virtual void push_back(const T& item) { vector_->push_back(item); }

   std::vector<T>* operator->() { return vector_.get(); }
   const std::vector<T>* operator->() const { return vector_.get(); }
   std::vector<T>& operator*() { return *vector_; }
   const std::vector<T>& operator*() const { return *vector_; }

   T& operator[](size_t index) { return (*vector_)[index]; }
   const T& operator[](size_t index) const { return (*vector_)[index]; }
   size_t size() const { return vector_->size(); }
   bool empty() const { return vector_->empty(); }
   iterator begin() { return vector_->begin(); }
   iterator end() { return vector_->end(); }
   const_iterator begin() const { return vector_->begin(); }
   const_iterator end() const { return vector_->end(); }

   // Number of handles sharing the vector.
   int32_t useCount() const { return vector_.useCount(); }

   // Exchanges the vectors the two handles hold.
   void swap(LightweightVector& other) noexcept { std::swap(vector_, other.vector_); }

private:
   VectorPtr vector_;
};
