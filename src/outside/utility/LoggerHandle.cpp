/*
 * Forwards reports to the shared task log, or drops them when the handle is empty; progress
 * reports may also be thinned out by time.
 */
#include "outside/utility/LoggerHandle.h"

#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"

void LoggerHandle::updateProgress(double fraction, const LightweightString<wchar_t>& message) const
{
   if (!log_)
      return;
   if (pacing_ && pacing_->interval > 0) {
      const double now = OS()->utils()->timeNow();
      const double last = pacing_->last.load();
      // With an interval of 0.5 and the last report at 1000 ms, one at 1300 is dropped and one at
      // 1500 passes.
      if (fraction < 1.0 && last >= 0 && now - last < pacing_->interval * 1000.0)
         return;
      pacing_->last.store(now);
   }
   log_->updateProgress(fraction, message);
}

void LoggerHandle::setMinProgressInterval(double seconds)
{
   // A new Pacing leaves earlier copies on their old interval and lets the next report through at
   // once.
   pacing_ = std::make_shared<Pacing>();
   pacing_->interval = seconds;
}

void LoggerHandle::startSubTasks(int count) const
{
   if (log_)
      log_->startSubTasks(count);
}

void LoggerHandle::nextSubTask() const
{
   if (log_)
      log_->nextSubTask();
}

void LoggerHandle::endSubTasks() const
{
   if (log_)
      log_->endSubTasks();
}

void LoggerHandle::write(const LightweightString<wchar_t>& text, int outputType) const
{
   if (log_)
      log_->write(text, outputType);
}
