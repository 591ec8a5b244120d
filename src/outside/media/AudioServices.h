#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A vector that answers the position of a value: its size when the value is absent.
template <class T>
class SearchableVector : public std::vector<T>
{
public:
   using std::vector<T>::vector;
   std::size_t find(const T& value) const
   {
      for (std::size_t i = 0; i < this->size(); ++i)
         if ((*this)[i] == value)
            return i;
      return this->size();
   }
};

// The editor's audio engine as the project settings see it. Functional: the values are kept
// in the process; tests set what the hardware offers.
namespace Aud {

enum eBaseSampleRate : int32_t
{
   eRate32000 = 0,
   eRate44100 = 1,
   eRate48000 = 2,
   eRate88200 = 3,
   eRate96000 = 4
};

// A sample rate: a base rate and a factor (1 as is; 256 pulled down, 128 pulled up).
class MEDIA_API SampleRate
{
public:
   SampleRate() = default;
   SampleRate(eBaseSampleRate base, int32_t factor = 1) : base_(base), factor_(factor) {}
   eBaseSampleRate baseSampleRate() const { return base_; }
   int32_t factor() const { return factor_; }
   bool operator==(const SampleRate& other) const { return base_ == other.base_ && factor_ == other.factor_; }

private:
   eBaseSampleRate base_ = eRate48000;
   int32_t factor_ = 1;
};

// "48 kHz", "44.1 kHz" ...
MEDIA_API LightweightString<wchar_t> getDisplayString(eBaseSampleRate rate);
// The base rate's text, for any factor.
MEDIA_API LightweightString<wchar_t> getDisplayString(const SampleRate& rate);

// What the audio hardware offers projects.
class MEDIA_API Caps
{
public:
   // 48 kHz and 44.1 kHz unless set.
   static SearchableVector<SampleRate> supportedProjectHardwareSampleRates();
   static SampleRate defaultProjectHardwareSampleRate();
   // Tests: what the hardware offers.
   static void setSupportedProjectHardwareSampleRates(const std::vector<SampleRate>& rates);
   static void setDefaultProjectHardwareSampleRate(const SampleRate& rate);
};

class MEDIA_API IO
{
public:
   // The rate the project's audio hardware runs at (48 kHz unless set).
   static SampleRate getProjectHardwareSampleRate();
   static void setProjectHardwareSampleRate(const SampleRate& rate);
};

namespace Render {
struct RenderingParameters
{
   // Sample-rate conversion quality: 0 none chosen, 1 and 2 the two levels offered.
   enum eSRC_Type : int32_t
   {
      eSRC_None = 0,
      eSRC_Fast = 1,
      eSRC_Best = 2
   };
};
} // namespace Render

// The audio engine's settings. Setting one is recorded in the journal with its value.
class MEDIA_API Manager
{
public:
   static Manager* instance();
   // The monitor output delay, in frames (0 at first).
   int getMonitorOutputDelay() const;
   void setMonitorOutputDelay(int delay);
   // The SRC level (1 at first).
   Render::RenderingParameters::eSRC_Type getSRCLevel() const;
   void setSRCLevel(Render::RenderingParameters::eSRC_Type level);

   Manager(const Manager&) = delete;
   Manager& operator=(const Manager&) = delete;

private:
   Manager() = default;
};

} // namespace Aud
