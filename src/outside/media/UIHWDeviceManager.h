#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "OS/Ptr.h"
#include "Zb/Notifier.h"
#include "Zb/NotifyMsg.h"
#include "outside/plugins/ShotVideoMetadata.h"

#include <mutex>
#include <set>
#include <vector>

// The manager of the editor's hardware devices (decks, surfaces, video output). Made once,
// recorded once ("UIHWDeviceManager::instance"). Functional: the video devices and their
// output formats are the lists set (setDevices, setAvailableVideoOutputFormats; a fresh
// process has none); the current device, console support and the preferred output format
// are kept in memory. Thread-safe.
class MEDIA_API UIHWDeviceManager
{
public:
   static UIHWDeviceManager* instance();

   // The video devices' names (UTF-8), in order; the first is current at first.
   std::vector<LightweightString<char>> getDevices() const;
   void setDevices(const std::vector<LightweightString<char>>& names);
   // The index of the current device among getDevices (0 when there is none).
   int getCurrentHW() const;
   // Makes the device of that name current for an image format; false, changing nothing,
   // when no device has the name. Journalled "UIHWDeviceManager::setCurrentHW" with the name.
   bool setCurrentHW(const LightweightString<char>& name, const ShotVideoMetadata& format);
   // The current device's name; empty when there is none.
   LightweightString<char> getCurrentDeviceName() const;
   // Told (general type, no payload) after the devices or the current device changed, on
   // the thread that changed them.
   Zb::Ptr<Zb::Guard> addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback, int type)
   {
      return notifier_.addListener(callback, type);
   }

   bool getConsoleEnabled() const;
   void setConsoleEnabled(bool enabled);

   // The output formats the current device offers.
   std::set<ShotVideoMetadata> getAvailableVideoOutputFormats() const;
   void setAvailableVideoOutputFormats(const std::set<ShotVideoMetadata>& formats);
   // The format asked for; an empty one (default-made) for the automatic choice.
   ShotVideoMetadata getPreferredOutputFormat() const;
   void setPreferredOutputFormat(const ShotVideoMetadata& format);

   UIHWDeviceManager(const UIHWDeviceManager&) = delete;
   UIHWDeviceManager& operator=(const UIHWDeviceManager&) = delete;

private:
   UIHWDeviceManager() = default;

   mutable std::mutex lock_;
   std::vector<LightweightString<char>> devices_;
   int current_ = 0;
   bool console_ = false;
   std::set<ShotVideoMetadata> formats_;
   ShotVideoMetadata preferred_;
   GenericNotifier<NotifyMsg> notifier_;
};
