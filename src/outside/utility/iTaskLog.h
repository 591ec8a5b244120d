#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"

// The log of a background task: lines of output and the task's progress.
class iTaskLog : public iObject
{
public:
   // Output types of write.
   enum eOutputType
   {
      eInformation = 0,
      eWarning = 2,
      eHarmlessOutcome = 3,
      eError = 4,
      eSuccessfulEnd = 9
   };

   virtual void write(const LightweightString<wchar_t>& text, int outputType) = 0;
   // fraction from 0 to 1 (1: done), with a text that says what is being done.
   virtual void updateProgress(double fraction, const LightweightString<wchar_t>& text) = 0;
   virtual void incIndent() = 0;
   virtual void decIndent() = 0;
   // The last fraction reported, 0 before any.
   virtual double getProgress() const = 0;
};

class UTILITY_API ProgressReportClient
{
public:
   // The combined progress of the log, from 0 to 1; 0 for no log.
   static float calcAggregateProgress(const Zb::Ptr<iTaskLog>& log);
};
