/*
 * Keeps the audio engine's settings in process memory. The hardware rates share one mutex-guarded
 * record, and each getter returns a copy made under the lock. The monitor delay and the SRC level
 * are independent atomics outside that lock, reached through the Manager singleton, whose setters
 * write a journal line before storing the value. Display texts come from a fixed switch over the
 * base rates.
 */
#include "outside/media/AudioServices.h"

#include "OS/LightweightString.h"
#include "outside/utility/Journal.h"

#include <atomic>
#include <mutex>
#include <string>

namespace Aud {

namespace {

struct Hardware
{
   std::mutex lock;
   std::vector<SampleRate> supported{SampleRate(eRate48000), SampleRate(eRate44100)};
   SampleRate defaultRate{eRate48000};
   // Held apart from defaultRate and the supported list: setting one leaves the others as they
   // were, and no setter checks a rate against the list.
   SampleRate projectRate{eRate48000};
};

Hardware& hardware()
{
   // Allocated once and never deleted, so the record and its mutex stay usable by code that runs
   // during static destruction at exit.
   static Hardware* const instance = new Hardware;
   return *instance;
}

std::atomic<int> monitorDelay{0};
// Held as a plain int and cast to eSRC_Type on reading; the initial 1 is eSRC_Fast.
std::atomic<int> srcLevel{1};

} // namespace

LightweightString<wchar_t> getDisplayString(eBaseSampleRate rate)
{
   switch (rate) {
   case eRate32000:
      return L"32 kHz";
   case eRate44100:
      return L"44.1 kHz";
   case eRate48000:
      return L"48 kHz";
   case eRate88200:
      return L"88.2 kHz";
   case eRate96000:
      return L"96 kHz";
   }
   // Reached by a value that names no base rate, as the switch has no default case.
   return LightweightString<wchar_t>();
}

LightweightString<wchar_t> getDisplayString(const SampleRate& rate)
{
   // The factor is dropped, so 48 kHz with factor 1 and with factor 256 both read "48 kHz".
   return getDisplayString(rate.baseSampleRate());
}

SearchableVector<SampleRate> Caps::supportedProjectHardwareSampleRates()
{
   Hardware& h = hardware();
   std::lock_guard<std::mutex> hold(h.lock);
   return SearchableVector<SampleRate>(h.supported.begin(), h.supported.end());
}

SampleRate Caps::defaultProjectHardwareSampleRate()
{
   Hardware& h = hardware();
   std::lock_guard<std::mutex> hold(h.lock);
   return h.defaultRate;
}

void Caps::setSupportedProjectHardwareSampleRates(const std::vector<SampleRate>& rates)
{
   Hardware& h = hardware();
   std::lock_guard<std::mutex> hold(h.lock);
   h.supported = rates;
}

void Caps::setDefaultProjectHardwareSampleRate(const SampleRate& rate)
{
   Hardware& h = hardware();
   std::lock_guard<std::mutex> hold(h.lock);
   h.defaultRate = rate;
}

SampleRate IO::getProjectHardwareSampleRate()
{
   Hardware& h = hardware();
   std::lock_guard<std::mutex> hold(h.lock);
   return h.projectRate;
}

void IO::setProjectHardwareSampleRate(const SampleRate& rate)
{
   Hardware& h = hardware();
   std::lock_guard<std::mutex> hold(h.lock);
   h.projectRate = rate;
}

Manager* Manager::instance()
{
   static Manager* const manager = new Manager;
   return manager;
}

int Manager::getMonitorOutputDelay() const
{
   return monitorDelay.load();
}

void Manager::setMonitorOutputDelay(int delay)
{
   Journal::record("Aud::Manager::setMonitorOutputDelay", {std::to_string(delay)});
   monitorDelay.store(delay);
}

Render::RenderingParameters::eSRC_Type Manager::getSRCLevel() const
{
   return Render::RenderingParameters::eSRC_Type(srcLevel.load());
}

void Manager::setSRCLevel(Render::RenderingParameters::eSRC_Type level)
{
   Journal::record("Aud::Manager::setSRCLevel", {std::to_string(int(level))});
   srcLevel.store(int(level));
}

} // namespace Aud
