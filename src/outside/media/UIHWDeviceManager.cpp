/*
 * Holds the video device list, the index of the current device and the output settings under one
 * mutex, and tells listeners when the list or the selection is set. The getters return copies, so
 * a caller's list does not follow later changes. The console and format setters store their value
 * without notifying.
 */
#include "outside/media/UIHWDeviceManager.h"

#include "OS/LightweightString.h"
#include "outside/utility/Journal.h"

#include <algorithm>
#include <string>

UIHWDeviceManager* UIHWDeviceManager::instance()
{
   static UIHWDeviceManager* const manager = [] {
      Journal::record("UIHWDeviceManager::instance");
      return new UIHWDeviceManager;
   }();
   return manager;
}

std::vector<LightweightString<char>> UIHWDeviceManager::getDevices() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return devices_;
}

void UIHWDeviceManager::setDevices(const std::vector<LightweightString<char>>& names)
{
   {
      std::lock_guard<std::mutex> hold(lock_);
      devices_ = names;
      // The selection returns to the first device, even if the one that was current is also in the
      // new list.
      current_ = 0;
   }
   // Sent after the inner block has released the lock: a listener runs on this thread and may call
   // the getters, which would deadlock on the non-recursive mutex if it were still held.
   notifier_.issueNotification(NotifyMsg(), NotifyMsgTypeDictionary::instance().generalType());
}

LightweightString<char> UIHWDeviceManager::getCurrentDeviceName() const
{
   std::lock_guard<std::mutex> hold(lock_);
   // The range check covers the empty list, where current_ is 0 but there is no element 0.
   return current_ >= 0 && size_t(current_) < devices_.size() ? devices_[current_] : LightweightString<char>();
}

int UIHWDeviceManager::getCurrentHW() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return current_;
}

bool UIHWDeviceManager::setCurrentHW(const LightweightString<char>& name, const ShotVideoMetadata&)
{
   // Recorded before the search, so a request for an unknown name is journalled too.
   Journal::record("UIHWDeviceManager::setCurrentHW", {std::string(name.c_str())});
   {
      std::lock_guard<std::mutex> hold(lock_);
      const auto found = std::find(devices_.begin(), devices_.end(), name);
      if (found == devices_.end())
         return false;
      // The iterator distance is the index: with devices A, B, C, choosing B stores 1. If a name
      // occurs twice, the first one is taken.
      current_ = int(found - devices_.begin());
   }
   notifier_.issueNotification(NotifyMsg(), NotifyMsgTypeDictionary::instance().generalType());
   return true;
}

bool UIHWDeviceManager::getConsoleEnabled() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return console_;
}

void UIHWDeviceManager::setConsoleEnabled(bool enabled)
{
   std::lock_guard<std::mutex> hold(lock_);
   console_ = enabled;
}

std::set<ShotVideoMetadata> UIHWDeviceManager::getAvailableVideoOutputFormats() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return formats_;
}

void UIHWDeviceManager::setAvailableVideoOutputFormats(const std::set<ShotVideoMetadata>& formats)
{
   std::lock_guard<std::mutex> hold(lock_);
   formats_ = formats;
}

ShotVideoMetadata UIHWDeviceManager::getPreferredOutputFormat() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return preferred_;
}

void UIHWDeviceManager::setPreferredOutputFormat(const ShotVideoMetadata& format)
{
   std::lock_guard<std::mutex> hold(lock_);
   preferred_ = format;
}
