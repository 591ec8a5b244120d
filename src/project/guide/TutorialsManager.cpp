/*
 * Keeps tutorials in one map, keyed by id, that is built on first use and read or changed only
 * under one mutex.
 */
#include "project/guide/TutorialsManager.h"

std::mutex& TutorialsManager::lock()
{
   static std::mutex mutex;
   return mutex;
}

std::map<std::wstring, Zb::Ptr<Tutorial>>& TutorialsManager::store()
{
   static std::map<std::wstring, Zb::Ptr<Tutorial>> tutorials;
   return tutorials;
}

Zb::Ptr<Tutorial> TutorialsManager::getTutorial(const LightweightString<wchar_t>& id)
{
   std::lock_guard<std::mutex> guard(lock());
   const auto found = store().find(std::wstring(id.c_str()));
   // The pointer is copied while the lock is held, so a later replacement leaves the caller's
   // tutorial alone.
   return found == store().end() ? Zb::Ptr<Tutorial>() : found->second;
}

void TutorialsManager::addTutorial(const Zb::Ptr<Tutorial>& tutorial)
{
   if (!tutorial)
      return;
   std::lock_guard<std::mutex> guard(lock());
   store()[std::wstring(tutorial->getID().c_str())] = tutorial;
}
