#include "outside/utility/LoggerHandle.h"

void LoggerHandle::updateProgress(double fraction, const LightweightString<wchar_t>& message) const
{
   if (log_)
      log_->updateProgress(fraction, message);
}
