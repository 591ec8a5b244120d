/*
 * Publishes the plug-in's single module object and ties the repository's life to the module's
 * loading and unloading. zbPluginInstance hands out the object, and postLoadInitialization then
 * adds the texts and creates the repository.
 */
#include "zbd/Melodrift/zbd_main.h"

#include "OS/iOperatingSystem.h"
#include "OS/iThreadAtomics.h"
#include "outside/utility/LogBoth.h"
#include "misc/ResourceStrings.h"
#include "zbd/Melodrift/MelodriftResource.h"

namespace Melodrift {

volatile int32_t nextTlsSlot_ = 0;

int32_t getTlsSlot()
{
   return OS()->threadAtomics()->safeInc(&nextTlsSlot_);
}

void addResourceTexts()
{
   static const ResourceStringEntry texts[] = {
      {10663, L"Description"},
      {11320, L"Licence"},
      {14037, L"Licence type"},
      {13365, L"Downloading.."},
      {13656, L"Could not download $CLIP$"},
   };
   // The editor's own texts, where it has them, win.
   for (const ResourceStringEntry& entry : texts)
      if (resourceStrW(entry.id).startsWith(L"<res "))
         addResourceString(entry.id, entry.text);
}

} // namespace Melodrift

MelodriftZBD::MelodriftZBD()
   : ZbDeviceDriverBase(1, ZB_BUILD_VERSION, "Melodrift")
{
}

void MelodriftZBD::postLoadInitialization()
{
   loaded_ = true;
   Melodrift::addResourceTexts();
   // The repository has several base classes; the cast selects its ZbResourceTypeBase part for the
   // component list.
   components_.push_back(static_cast<ZbResourceTypeBase*>(new MelodriftResource()));
}

void MelodriftZBD::preUnloadDeinitialization()
{
   if (!loaded_)
      return;
   // Cleared before closedown(), so a repeated call returns early even if the release throws. The
   // exception is logged and goes no further.
   loaded_ = false;
   try {
      closedown();
   }
   catch (...) {
      LogBoth("MelodriftZBD : Exception freeing resources\n");
   }
}

bool zbPluginInstance(ZbPluginBase** out)
{
   // Built once, thread-safely, and destroyed when the module is unloaded.
   static MelodriftZBD driver;
   *out = &driver;
   return driver.isLoaded();
}
