#pragma once

#include "OS/PtrFwd.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace Zb {

// Count policies: where the reference count of an object lives.
struct InternalRefCountTraits
{
   static constexpr bool external = false;
   template <class T> static int32_t* countFor(T* object) { return object->refCountAddress(); }
};

// For plain data that has no count of its own: the count is a separate integer made when
// a handle takes ownership of a raw pointer.
struct ExternalRefCountTraits
{
   static constexpr bool external = true;
   template <class T> static int32_t* countFor(T*) { return new int32_t(0); }
};

// Deletion policy: counted objects are destroyed through their virtual destructor, so the
// code of the deliverable that made the object frees it; an external count goes first.
struct DtorTraits
{
   template <class T, class R> static void destroy(T* object, int32_t* count)
   {
      if constexpr (R::external)
         delete count;
      else
         (void)count;
      delete object;
   }
};

// Two-word counted handle: the count pointer, then the object pointer. Empty when the
// object pointer is null; the count pointer of an empty handle is never read or written.
// Count changes go through the OS facade's thread atomics, so any thread may copy and
// release handles to one object at the same time; one handle object is not guarded.
template <class T, class D, class R>
class Ptr
{
public:
   using element_type = T;

   Ptr() noexcept = default;
   Ptr(std::nullptr_t) noexcept {}

   // Takes a reference to `object` (raises its count; with an external count, makes it).
   explicit Ptr(T* object)
      : object_(object)
   {
      if (object_) {
         count_ = R::countFor(object_);
         incRef();
      }
   }

   Ptr(const Ptr& other) noexcept
      : count_(other.count_), object_(other.object_)
   {
      incRef();
   }

   template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
   Ptr(const Ptr<U, D, R>& other) noexcept
      : count_(other.countAddress()), object_(other.get())
   {
      incRef();
   }

   Ptr(Ptr&& other) noexcept
      : count_(other.count_), object_(other.object_)
   {
      other.count_ = nullptr;
      other.object_ = nullptr;
   }

   ~Ptr() { decRef(); }

   // The new object gains its reference before the old one loses its own, so assigning a
   // handle that the old object owns (a list walk replacing a node by its successor) is safe.
   Ptr& operator=(const Ptr& other)
   {
      if (this != &other)
         assignFrom(other.count_, other.object_);
      return *this;
   }

   template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
   Ptr& operator=(Ptr<U, D, R> other)
   {
      if (object_ != static_cast<T*>(other.get()))
         assignFrom(other.countAddress(), other.get());
      return *this;
   }

   Ptr& operator=(Ptr&& other) noexcept
   {
      if (this != &other) {
         Ptr old(std::move(*this));
         count_ = other.count_;
         object_ = other.object_;
         other.count_ = nullptr;
         other.object_ = nullptr;
      }
      return *this;
   }

   Ptr& operator=(std::nullptr_t)
   {
      reset();
      return *this;
   }

   void reset()
   {
      decRef();
      count_ = nullptr;
      object_ = nullptr;
   }

   T* get() const noexcept { return object_; }
   T* operator->() const noexcept { return object_; }
   T& operator*() const noexcept { return *object_; }
   explicit operator bool() const noexcept { return object_ != nullptr; }
   bool isNull() const noexcept { return object_ == nullptr; }
   bool isValid() const noexcept { return object_ != nullptr; }

   int32_t* countAddress() const noexcept { return count_; }
   int32_t useCount() const noexcept { return object_ ? __atomic_load_n(count_, __ATOMIC_SEQ_CST) : 0; }

   void incRef() const
   {
      if (object_)
         incRefCount(count_);
   }

   // Drops this handle's reference; the last one destroys the object and clears the handle.
   void decRef()
   {
      if (!object_)
         return;
      if (decRefCount(count_) != 0)
         return;
      T* object = object_;
      int32_t* count = count_;
      object_ = nullptr;
      count_ = nullptr;
      D::template destroy<T, R>(object, count);
   }

   // Adopts a pointer whose count was already raised for this handle (used by dynamicCast).
   static Ptr adoptRaised(int32_t* count, T* object) noexcept
   {
      Ptr p;
      p.count_ = count;
      p.object_ = object;
      return p;
   }

private:
   void assignFrom(int32_t* count, T* object)
   {
      Ptr former(std::move(*this)); // keeps the old object alive until the new one is held
      count_ = count;
      object_ = object;
      incRef();
   }

   int32_t* count_ = nullptr;
   T* object_ = nullptr;
};

template <class T, class D, class R, class U, class D2, class R2>
bool operator==(const Ptr<T, D, R>& a, const Ptr<U, D2, R2>& b) noexcept
{
   return a.get() == b.get();
}

template <class T, class D, class R>
bool operator==(const Ptr<T, D, R>& a, std::nullptr_t) noexcept
{
   return a.get() == nullptr;
}

template <class T, class D, class R, class U, class D2, class R2>
bool operator<(const Ptr<T, D, R>& a, const Ptr<U, D2, R2>& b) noexcept
{
   return std::less<const void*>()(a.get(), b.get());
}

// Run-time down-cast sharing the source's count and policies; empty when the source is
// empty or the object is not a T. The source is never changed.
template <class T, class U, class D, class R>
Ptr<T, D, R> dynamicCast(const Ptr<U, D, R>& source)
{
   T* cast = source.get() ? dynamic_cast<T*>(source.get()) : nullptr;
   if (!cast)
      return Ptr<T, D, R>();
   incRefCount(source.countAddress());
   return Ptr<T, D, R>::adoptRaised(source.countAddress(), cast);
}

} // namespace Zb
