#pragma once

#include "OS/ZbExport.h"

// The manager of the editor's hardware devices (decks, surfaces). Journal stand-in: made
// once, recorded once ("UIHWDeviceManager::instance").
class MEDIA_API UIHWDeviceManager
{
public:
   static UIHWDeviceManager* instance();

   UIHWDeviceManager(const UIHWDeviceManager&) = delete;
   UIHWDeviceManager& operator=(const UIHWDeviceManager&) = delete;

private:
   UIHWDeviceManager() = default;
};
