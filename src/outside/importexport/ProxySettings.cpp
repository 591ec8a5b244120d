/*
 * Keeps two process-wide values, the project's proxy defaults and the server's configuration text,
 * each behind its own lock. The setters first record the call in the journal, then change the
 * value under the lock; the getters return copies. The two isAllowed checks need no lock, which
 * lets the type setter use them while holding it.
 */
#include "outside/importexport/ProxySettings.h"

#include "outside/utility/Journal.h"

#include <mutex>
#include <string>

namespace {

// Never deleted, like the settings below, so both outlive other static objects at exit.
std::mutex& defaultsLock()
{
   static std::mutex* const lock = new std::mutex;
   return *lock;
}

ProxySettings& defaults()
{
   static ProxySettings* const settings = new ProxySettings;
   return *settings;
}

} // namespace

bool ProxySettings::isAllowed(eType type)
{
   // The range test also rejects numbers cast to the enum that name no type.
   return type >= eTypeNone && type <= eTypeIntra && type != eTypeWavelet;
}

bool ProxySettings::isAllowed(eType type, eHeight height)
{
   if (height < eHeightSource || height > eHeight1080 || height == eHeightUnset)
      return false;
   return type == eTypeNone ? height == eHeightSource : true;
}

ProxySettings ProxySettings::getProjectDefaults()
{
   // Copied under the lock, so type, height and level belong to one moment.
   std::lock_guard<std::mutex> hold(defaultsLock());
   return defaults();
}

void ProxySettings::setProjectDefault(eType type)
{
   Journal::record("ProxySettings::setProjectDefault", {"type", std::to_string(int(type))});
   std::lock_guard<std::mutex> hold(defaultsLock());
   ProxySettings& settings = defaults();
   settings.type_ = type;
   if (isAllowed(type, settings.height_))
      return;
   // Tries heights in enum order: changing from intra at 480 to "none" fails the check above and
   // ends at eHeightSource.
   for (int height = eHeightSource; height <= eHeight1080; ++height)
      if (isAllowed(type, eHeight(height))) {
         settings.height_ = eHeight(height);
         return;
      }
}

void ProxySettings::setProjectDefault(eHeight height)
{
   Journal::record("ProxySettings::setProjectDefault", {"height", std::to_string(int(height))});
   std::lock_guard<std::mutex> hold(defaultsLock());
   defaults().height_ = height;
}

void ProxySettings::setProjectDefault(eLevel level)
{
   Journal::record("ProxySettings::setProjectDefault", {"level", std::to_string(int(level))});
   std::lock_guard<std::mutex> hold(defaultsLock());
   defaults().level_ = level;
}

void ProxySettings::resetProjectDefaults()
{
   std::lock_guard<std::mutex> hold(defaultsLock());
   defaults() = ProxySettings();
}

namespace {
std::mutex& jsonLock()
{
   static std::mutex* const lock = new std::mutex;
   return *lock;
}
LightweightString<char>& jsonText()
{
   static LightweightString<char>* const text = new LightweightString<char>;
   return *text;
}
} // namespace

void ProxySettings::setJSON(const LightweightString<char>& json)
{
   Journal::record("ProxySettings::setJSON", {json.c_str()});
   std::lock_guard<std::mutex> hold(jsonLock());
   jsonText() = json;
}

LightweightString<char> ProxySettings::getJSON()
{
   std::lock_guard<std::mutex> hold(jsonLock());
   return jsonText();
}
