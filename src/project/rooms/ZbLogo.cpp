#include "project/rooms/ZbLogo.h"

#include "OS/iFont.h"
#include "OS/iHostImage.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "misc/ResourceStrings.h"
#include "outside/media/UIHWDeviceManager.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlibNotifier.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/UtilityVersion.h"

#include <algorithm>
#include <cwctype>
#include <string>

namespace {

// The preference value that means no device is chosen.
const ResId kNoDevice = 13088;
// The global setting that holds the maker's home page.
const char* const kHomePageKey = "HomePageAddress";
// From the left and top edges of the root window.
const int kMargin = 30;

} // namespace

bool openConfiguredPage(const char* key)
{
   const std::string address = config_string(key, "").c_str();
   std::string scheme = address.substr(0, std::min<size_t>(address.size(), 8));
   std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
   // Only a web page of the configuration is opened: a file or another scheme would run
   // whatever the desktop opens it with.
   if (scheme != "https://" || address.size() == 8) {
      Log("No web page to open: the setting \"%s\" holds no https address\n", key);
      return false;
   }
   return OS()->shell()->viewDocument(fromUTF8(address.c_str()));
}

ZbLogo::ZbLogo() : RootCanvasGlob(0, 0)
{
   setIdString("ZbLogo");
   // Goes with the room's windows; the next room's standard windows bring it back.
   setIndestructible(false);
   Zb::registerForProductChangeNotification(productObserver_, this);
   logo_ = IconCache::instance()->getIcon(getIconPath(L"zblogo64.png"), 0);
   if (logo_)
      resize(logo_->getSize().x, logo_->getSize().y);
   guards_.push_back(UIHWDeviceManager::instance()->addListener(makeUIThreadCallback(this, &ZbLogo::handleDeviceChange, true),
                                                                NotifyMsgTypeDictionary::instance().generalType()));
   guards_.push_back(Glib::addListener(makeUIThreadCallback(this, &ZbLogo::handleBaseWindowMove, true),
                                       Glib::kRootWindowMovedNotification));
   glob_tidy();
}

ZbLogo::~ZbLogo()
{
   guards_.clear();
   productObserver_.registerWith(nullptr);
}

Glob* ZbLogo::create(GlobCreationInfo*)
{
   return new ZbLogo;
}

LightweightString<wchar_t> ZbLogo::getLabel()
{
   LightweightString<wchar_t> label = Zb::getVersionLabel();
   const LightweightString<wchar_t> chosen = prefs().getPreference("HardwareIODevice", L"");
   if (chosen != resourceStrW(kNoDevice)) {
      const LightweightString<char> device = UIHWDeviceManager::instance()->getCurrentDeviceName();
      if (!device.empty()) {
         label += L" : ";
         label += fromUTF8(device).c_str();
      }
   }
   return label;
}

void ZbLogo::draw()
{
   RootCanvasGlob::draw();
   if (!logo_)
      return;
   drawImage(logo_, 0, 0);
   const LightweightString<wchar_t> label = getLabel();
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const NormalisedRGB dark(0.3f, 0.3f, 0.3f, 1.0f);
   const NormalisedRGB light(0.8f, 0.8f, 0.8f, 1.0f);
   const int w = width();
   // Outlined: four dark copies a pixel off diagonally, the light one on top.
   for (const XY<int>& at : {XY<int>(w - 46, 5), XY<int>(w - 48, 3), XY<int>(w - 46, 3), XY<int>(w - 48, 5)})
      drawText(label, at.x, at.y, font, dark, 1, 0, 0);
   drawText(label, w - 47, 4, font, light, 1, 0, 0);
}

void ZbLogo::glob_tidy()
{
   setPos(kMargin, glib_getRootWindowHeight() - height() - kMargin);
   redraw();
}

int ZbLogo::handleEvent(Event& event)
{
   if (event.type_ == eMouseLeftRelease)
      openConfiguredPage(kHomePageKey);
   return mouse_event(event) ? 1 : RootCanvasGlob::handleEvent(event);
}

int ZbLogo::handleBaseWindowMove(const NotifyMsg&)
{
   glob_tidy();
   return 0;
}

int ZbLogo::handleDeviceChange(const NotifyMsg&)
{
   redraw();
   return 0;
}

void ZbLogo::notifyValChanged(const ValObserverBase& observer)
{
   if (&observer == &productObserver_)
      redraw();
}
