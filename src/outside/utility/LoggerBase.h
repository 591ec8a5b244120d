#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "Zb/Notifier.h"
#include "outside/utility/iTaskLog.h"

#include <vector>

// The listener part of task logs: keeps the listeners by kind and issues the notices. A
// log implementation calls notifyLine and notifyProgress after recording each change,
// outside its own lock, so a listener may read the log.
class UTILITY_API LoggerBase : public iTaskLog
{
public:
   // The payload of a line notice.
   class UTILITY_API Item : public iObject
   {
   public:
      Item(const LightweightString<wchar_t>& text, int outputType, int indent)
         : text(text), outputType(outputType), indent(indent)
      {
      }

      LightweightString<wchar_t> text;
      int outputType; // iTaskLog::eOutputType
      int indent;
   };

   Zb::Ptr<Zb::Guard> addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback, int kind) override;

   // Whether lines were written to the log, and those lines in order (none kept here).
   virtual bool hasOutput() const { return false; }
   virtual std::vector<Item> getOutput() const { return {}; }

   // The names and types of the notices.
   static int lineNoticeType();     // "TaskLogLine"
   static int progressNoticeType(); // "TaskLogProgress"

protected:
   void notifyLine(const LightweightString<wchar_t>& text, int outputType, int indent) const;
   void notifyProgress(double fraction, const LightweightString<wchar_t>& text) const;

private:
   GenericNotifier<NotifyMsg> notifier_;
};
