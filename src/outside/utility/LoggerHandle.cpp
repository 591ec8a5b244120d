#include "outside/utility/LoggerHandle.h"

void LoggerHandle::updateProgress(double fraction, const LightweightString<wchar_t>& message) const
{
   if (log_)
      log_->updateProgress(fraction, message);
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

Zb::Ptr<Zb::Guard> LoggerHandle::addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback, int kind) const
{
   return log_ ? log_->addListener(callback, kind) : Zb::Ptr<Zb::Guard>();
}
