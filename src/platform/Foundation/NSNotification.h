#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Notifications of the platform: a name, the object that posted it and a dictionary of texts.
struct NSNotification
{
   std::string name;
   std::map<std::string, std::string> userInfo;
   const void* object = nullptr;
};

using NSNotificationName = const char*;

// The process's notification centre (windows post their moves and resizes here).
//
// Guarantees
// - Observers are called on the posting thread, synchronously, in the order they were added.
// - An observer removed while a notification is being delivered (by itself or by another
//   observer) is not called with it; one added meanwhile is called from the next post on.
// - Adding, removing and posting may happen on any thread; the windows post on the main thread.
//
//    center->addObserver(this, [this](const NSNotification&) { moved(); }, NSWindowDidMoveNotification, window);
//    ...
//    center->removeObserver(this);
class NSNotificationCenter
{
public:
   using Callback = std::function<void(const NSNotification&)>;

   // Lives as long as the process.
   static NSNotificationCenter* defaultCenter();

   // `observer` only identifies the registration, for removeObserver. A null name means every
   // name; a null object means every poster. A null observer or empty callback is ignored.
   void addObserver(const void* observer, Callback callback, NSNotificationName name, const void* object);
   // Every registration of the observer.
   void removeObserver(const void* observer);
   // The registrations of the observer for that name (null: any) and object (null: any).
   void removeObserver(const void* observer, NSNotificationName name, const void* object);

   void postNotification(const NSNotification& notification);
   void postNotificationName(NSNotificationName name, const void* object);

private:
   struct Registration
   {
      uint64_t id;
      const void* observer;
      std::string name; // empty: any
      bool anyName;
      const void* object;
      Callback callback;
   };

   NSNotificationCenter() = default;
   bool isRegistered(uint64_t id) const;

   mutable std::mutex lock_;
   std::vector<Registration> registrations_;
   uint64_t nextId_ = 1;
};
