#pragma once

#include "OS/Ptr.h"
#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"

#include <string>

namespace ZbTest {

// A global setting (section "Configuration") with a value for as long as the object lives;
// then the setting is removed again, so a test program run whole sees the default after the
// test that set it.
class ScopedGlobalSetting
{
public:
   ScopedGlobalSetting(const char* key, const std::string& value) : key_(key)
   {
      settings()->setValue(key_, value.c_str(), nullptr);
   }
   ~ScopedGlobalSetting() { settings()->removeValue(key_, nullptr); }
   ScopedGlobalSetting(const ScopedGlobalSetting&) = delete;
   ScopedGlobalSetting& operator=(const ScopedGlobalSetting&) = delete;

private:
   static Zb::Ptr<iSettings> settings() { return OS()->shell()->getSettings(iSettings::eGlobal); }

   const char* key_;
};

} // namespace ZbTest
