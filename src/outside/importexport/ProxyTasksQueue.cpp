/*
 * Creates the shared queue lazily, on first request.
 */
#include "outside/importexport/ProxyTasksQueue.h"

#include "outside/utility/Journal.h"

ProxyTasksQueue* ProxyTasksQueue::instance()
{
   // Concurrent first callers wait for this initialiser; the object is never deleted.
   static ProxyTasksQueue* const instance = [] {
      Journal::record("ProxyTasksQueue::instance");
      return new ProxyTasksQueue;
   }();
   return instance;
}
