#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"

// Holds a container of the editing engine (a bin, a document) open for changes, under a
// name that tags the changes. An empty modifier holds no container.
template <class T>
class ContainerModifier
{
public:
   ContainerModifier() = default;
   ContainerModifier(const Zb::Ptr<T>& container, const LightweightString<wchar_t>& name)
      : container_(container), name_(name)
   {
   }

   explicit operator bool() const { return bool(container_); }
   T* get() const { return container_.get(); }
   T* operator->() const { return container_.get(); }
   const LightweightString<wchar_t>& getName() const { return name_; }

private:
   Zb::Ptr<T> container_;
   LightweightString<wchar_t> name_;
};
