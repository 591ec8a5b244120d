#include "outside/utility/TaskLog.h"

void TaskLog::write(const LightweightString<wchar_t>& text, int outputType)
{
   int indent = 0;
   {
      CriticalSectionScope hold(lock_);
      indent = indent_;
      items_.push_back({text, outputType, indent});
   }
   notifyLine(text, outputType, indent);
}

void TaskLog::updateProgress(double fraction, const LightweightString<wchar_t>& text)
{
   {
      CriticalSectionScope hold(lock_);
      progress_ = fraction;
      progressText_ = text;
   }
   notifyProgress(fraction, text);
}

void TaskLog::incIndent()
{
   CriticalSectionScope hold(lock_);
   ++indent_;
}

void TaskLog::decIndent()
{
   CriticalSectionScope hold(lock_);
   if (indent_ > 0)
      --indent_;
}

double TaskLog::getProgress() const
{
   CriticalSectionScope hold(lock_);
   return progress_;
}

TaskLog::Items TaskLog::getItems() const
{
   CriticalSectionScope hold(lock_);
   return items_;
}

LightweightString<wchar_t> TaskLog::getProgressText() const
{
   CriticalSectionScope hold(lock_);
   return progressText_;
}

float ProgressReportClient::calcAggregateProgress(const Zb::Ptr<iTaskLog>& log)
{
   if (!log)
      return 0;
   const double progress = log->getProgress();
   if (!(progress > 0))
      return 0;
   return progress >= 1 ? 1.0f : float(progress);
}
