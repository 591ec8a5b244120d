/*
 * Keeps one list of registrations under a mutex and calls the matching callbacks on the posting
 * thread. Posting copies the matches under the lock, lets go of it, then looks each one up by id
 * before its call. Callbacks can therefore add, remove or post themselves without deadlock.
 */
#include "platform/Foundation/NSNotification.h"

NSNotificationCenter* NSNotificationCenter::defaultCenter()
{
   // Never deleted, so destructors that run at process exit can still use it.
   static NSNotificationCenter* const center = new NSNotificationCenter;
   return center;
}

void NSNotificationCenter::addObserver(const void* observer, Callback callback, NSNotificationName name,
                                       const void* object)
{
   if (!observer || !callback)
      return;
   std::lock_guard<std::mutex> hold(lock_);
   // anyName, not the empty text, marks a registration for every name; an empty but non-null name
   // matches only notifications with an empty name.
   registrations_.push_back(
      Registration{nextId_++, observer, name ? std::string(name) : std::string(), name == nullptr, object,
                   std::move(callback)});
}

void NSNotificationCenter::removeObserver(const void* observer)
{
   std::lock_guard<std::mutex> hold(lock_);
   std::erase_if(registrations_, [&](const Registration& r) { return r.observer == observer; });
}

void NSNotificationCenter::removeObserver(const void* observer, NSNotificationName name, const void* object)
{
   std::lock_guard<std::mutex> hold(lock_);
   std::erase_if(registrations_, [&](const Registration& r) {
      // A given name or object removes only registrations made with that same one; those made for
      // any name or any object stay.
      return r.observer == observer && (!name || (!r.anyName && r.name == name)) && (!object || r.object == object);
   });
}

bool NSNotificationCenter::isRegistered(uint64_t id) const
{
   std::lock_guard<std::mutex> hold(lock_);
   // Ids are not reused, so an observer removed and added again during a delivery is not taken for
   // its old registration.
   for (const Registration& r : registrations_)
      if (r.id == id)
         return true;
   return false;
}

void NSNotificationCenter::postNotification(const NSNotification& notification)
{
   // Delivered from a snapshot, without the lock, so that observers may add and remove; each
   // is checked again just before its call.
   std::vector<Registration> matching;
   {
      std::lock_guard<std::mutex> hold(lock_);
      for (const Registration& r : registrations_)
         if ((r.anyName || r.name == notification.name) && (!r.object || r.object == notification.object))
            matching.push_back(r);
   }
   for (const Registration& r : matching)
      if (isRegistered(r.id))
         r.callback(notification);
}

void NSNotificationCenter::postNotificationName(NSNotificationName name, const void* object)
{
   NSNotification notification;
   notification.name = name ? name : "";
   notification.object = object;
   postNotification(notification);
}
