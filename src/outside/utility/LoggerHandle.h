#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/utility/iTaskLog.h"

#include <atomic>
#include <memory>

// A copyable handle on a task log; copies share the log. An empty handle drops everything
// written to it, so code can report without checking whether anyone listens.
class UTILITY_API LoggerHandle
{
public:
   LoggerHandle() = default;
   explicit LoggerHandle(const Zb::Ptr<iTaskLog>& log) : log_(log) {}

   const Zb::Ptr<iTaskLog>& getLog() const { return log_; }

   // A line of output (iTaskLog::eOutputType).
   void write(const LightweightString<wchar_t>& text, int outputType) const;
   // fraction from 0 to 1 (1: done). With a minimum interval set, a report that comes sooner
   // than that after the last one passed on is dropped, unless it says done.
   void updateProgress(double fraction, const LightweightString<wchar_t>& message) const;
   // The minimum time between progress reports, in seconds (0: every report); copies made
   // afterwards share it and the time of the last report.
   void setMinProgressInterval(double seconds);
   double getMinProgressInterval() const { return pacing_ ? pacing_->interval : 0.0; }
   // The log's sub-tasks (iTaskLog): count equal steps of the progress, one after another.
   void startSubTasks(int count) const;
   void nextSubTask() const;
   void endSubTasks() const;

private:
   struct Pacing
   {
      double interval = 0; // seconds
      std::atomic<double> last{-1}; // the OS layer's milliseconds; -1 before the first report
   };
   Zb::Ptr<iTaskLog> log_;
   std::shared_ptr<Pacing> pacing_;
};
