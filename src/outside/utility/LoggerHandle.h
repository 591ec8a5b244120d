#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/utility/iTaskLog.h"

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
   // fraction from 0 to 1 (1: done).
   void updateProgress(double fraction, const LightweightString<wchar_t>& message) const;
   // The log's sub-tasks (iTaskLog): count equal steps of the progress, one after another.
   void startSubTasks(int count) const;
   void nextSubTask() const;
   void endSubTasks() const;
   // The log's listener registration (iTaskLog::addListener); an empty guard without a log.
   Zb::Ptr<Zb::Guard> addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback, int kind) const;

private:
   Zb::Ptr<iTaskLog> log_;
};
