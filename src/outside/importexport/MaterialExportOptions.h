#pragma once

#include "outside/editing/FrameRate.h"
#include "outside/importexport/ExporterFactory.h"

#include <cstdint>

namespace ZbExport {

// Options of an export that renders media: the video and audio parts besides the common ones.
class IMPORTEXPORT_API MaterialExportOptions : public OptionsBase
{
public:
   ~MaterialExportOptions() override;

   struct Video
   {
      bool enabled = true;
   };
   struct Audio
   {
      bool enabled = true;
      // Sample rate as a base frame rate and a factor (0: the base rate's own).
      Zb::FrameRate sampleRateBase = Zb::FrameRate(8);
      int32_t sampleRateFactor = 0;
   };

   Video video_;
   Audio audio_;
};

// Options of an AAF export.
class IMPORTEXPORT_API AAFExportOptions : public OptionsBase
{
public:
   ~AAFExportOptions() override;

   // The AAF timecode rate kind of the edit's frame rate.
   int32_t rateType_ = 20;
};

// Options of an XML export.
class IMPORTEXPORT_API XMLExportOptions : public OptionsBase
{
public:
   ~XMLExportOptions() override;

   // Which XML dialect is written (2 and 3 are the two the editor offers).
   int32_t flavour_ = 3;
};

} // namespace ZbExport
