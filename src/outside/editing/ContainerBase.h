#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "Zb/CriticalSection.h"
#include "outside/utility/Cookie.h"

#include <cstdint>
#include <mutex>
#include <shared_mutex>

// A container of the editing engine (a bin, a group of associated assets): a cookie, a name
// and the id a media repository knows it by. Safe from any thread; readers that need a
// steady view hold a ContainerGuard.
class EDITING_API ContainerBase : public iObject
{
public:
   // What changed in one modification of a container: bits of flags, and for attribute
   // changes the attribute (type 1: the name).
   class Modifications
   {
   public:
      enum : uint32_t
      {
         eCreated = 0x2,
         eDeleted = 0x4,
         eDetails = 0x20,
         eItems = 0x300,     // a group's items
         eBinItems = 0x301,  // a bin's items
         eSyncData = 0x1000, // a sync group's item times
         eAttribute = 0x8000
      };
      explicit Modifications(uint32_t flags = 0, int32_t attribute = 0) : flags_(flags), attribute_(attribute) {}
      // Whether every bit of flags is set (an attribute change: that attribute changed).
      bool includes(uint32_t flags) const { return flags != 0 && (flags_ & flags) == flags; }
      bool includesAttribute(int32_t attribute) const { return (flags_ & eAttribute) && attribute_ == attribute; }

   private:
      uint32_t flags_;
      int32_t attribute_;
   };

   explicit ContainerBase(const Cookie& id) : id_(id) {}

   const Cookie& getID() const { return id_; }
   LightweightString<wchar_t> getName() const;
   void setName(const LightweightString<wchar_t>& name);
   LightweightString<wchar_t> getRemoteID() const;
   void setRemoteID(const LightweightString<wchar_t>& id);

   std::shared_mutex& mutex() const { return mutex_; }

private:
   Cookie id_;
   // Held by readers (ContainerGuard) and by the changes of a container's contents.
   mutable std::shared_mutex mutex_;
   mutable CriticalSection fieldsLock_;
   LightweightString<wchar_t> name_;
   LightweightString<wchar_t> remoteID_;
};

// Holds a container's mutex as a reader while it lives.
class ContainerGuard
{
public:
   explicit ContainerGuard(const Zb::Ptr<ContainerBase>& container) : container_(container)
   {
      if (container_)
         container_->mutex().lock_shared();
   }
   ~ContainerGuard()
   {
      if (container_)
         container_->mutex().unlock_shared();
   }
   ContainerGuard(const ContainerGuard&) = delete;
   ContainerGuard& operator=(const ContainerGuard&) = delete;

private:
   Zb::Ptr<ContainerBase> container_;
};

// The notices of the container managers.
class ContainerManagerBase
{
public:
   // The payload of a container manager's modification notice: the container, what changed
   // and the tag of the code that changed it ("Sarn" for a repository's own changes).
   template <class T> class Modification : public iObject
   {
   public:
      Modification(const Zb::Ptr<T>& container, const ContainerBase::Modifications& modifications,
                   const LightweightString<char>& source)
         : container_(container), modifications_(modifications), source_(source)
      {
      }
      const Zb::Ptr<T>& getContainer() const { return container_; }
      const ContainerBase::Modifications& getModifications() const { return modifications_; }
      const LightweightString<char>& getSource() const { return source_; }

   private:
      Zb::Ptr<T> container_;
      ContainerBase::Modifications modifications_;
      LightweightString<char> source_;
   };
};
