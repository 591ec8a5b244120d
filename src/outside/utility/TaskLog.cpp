/*
 * Collects a task's output lines, indent and progress, and passes changes on to listeners. Writers
 * store the new state under lock_, keep copies of what listeners need, and notify once the lock is
 * released. Sub-tasks divide the progress range into equal steps, which updateProgress fills and
 * nextSubTask moves through.
 */
#include "outside/utility/TaskLog.h"

void TaskLog::write(const LightweightString<wchar_t>& text, int outputType)
{
   int indent = 0;
   {
      CriticalSectionScope hold(lock_);
      indent = indent_;
      items_.push_back({text, outputType, indent});
   }
   // No lock is held here, so a listener may read this log back, even from another thread it waits
   // for.
   notifyLine(text, outputType, indent);
}

void TaskLog::updateProgress(double fraction, const LightweightString<wchar_t>& text)
{
   double progress = fraction;
   {
      CriticalSectionScope hold(lock_);
      if (subTasks_.count > 0) {
         // Clamped so that a step cannot spill into its neighbours; outside sub-tasks the fraction
         // is stored as given.
         const double within = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
         // With current 1 of 4 and fraction 0.5, (1 + 0.5) / 4 gives 0.375.
         progress = (subTasks_.current + within) / subTasks_.count;
      }
      progress_ = progress;
      progressText_ = text;
   }
   notifyProgress(progress, text);
}

void TaskLog::startSubTasks(int count)
{
   CriticalSectionScope hold(lock_);
   // A count of zero or less ends sub-tasks.
   subTasks_ = count > 0 ? SubTasks{0, count} : SubTasks();
}

void TaskLog::nextSubTask()
{
   double progress = 0;
   LightweightString<wchar_t> text;
   {
      CriticalSectionScope hold(lock_);
      if (subTasks_.count == 0)
         return;
      // Stops at count, so surplus calls leave progress at 1.
      if (subTasks_.current < subTasks_.count)
         ++subTasks_.current;
      progress_ = progress = double(subTasks_.current) / subTasks_.count;
      text = progressText_;
   }
   notifyProgress(progress, text);
}

void TaskLog::endSubTasks()
{
   CriticalSectionScope hold(lock_);
   subTasks_ = SubTasks();
}

TaskLog::SubTasks TaskLog::getSubTasks() const
{
   CriticalSectionScope hold(lock_);
   return subTasks_;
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

bool TaskLog::hasOutput() const
{
   CriticalSectionScope hold(lock_);
   return !items_.empty();
}

std::vector<LoggerBase::Item> TaskLog::getOutput() const
{
   std::vector<LoggerBase::Item> out;
   for (const Item& item : getItems())
      out.emplace_back(item.text, item.outputType, item.indent);
   return out;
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
   // Negated so that NaN gives 0 too.
   if (!(progress > 0))
      return 0;
   return progress >= 1 ? 1.0f : float(progress);
}
