/*
 * Passes changes of a task log on to its listeners. addListener files a callback under a notice
 * type, and the notify methods wrap the change in a message and issue it under the matching type.
 */
#include "outside/utility/LoggerBase.h"

int LoggerBase::lineNoticeType()
{
   // The dictionary is asked once, on the first call, and the number is kept for later ones.
   static const int type = NotifyMsgTypeDictionary::instance().getType("TaskLogLine");
   return type;
}

int LoggerBase::progressNoticeType()
{
   static const int type = NotifyMsgTypeDictionary::instance().getType("TaskLogProgress");
   return type;
}

Zb::Ptr<Zb::Guard> LoggerBase::addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback, int kind)
{
   if (!callback)
      return {};
   switch (kind) {
   case eAllNotices:
      return notifier_.addListener(callback, NotifyMsgTypeDictionary::instance().generalType());
   case eProgressNotices:
      return notifier_.addListener(callback, progressNoticeType());
   // An unknown kind registers nothing and gives an empty guard, just as a null callback does.
   default:
      return {};
   }
}

void LoggerBase::notifyLine(const LightweightString<wchar_t>& text, int outputType, int indent) const
{
   // The name here must stay the one lineNoticeType looks up.
   const NotifyMsg message("TaskLogLine", Zb::Ptr<iObject>(new Item(text, outputType, indent)));
   notifier_.issueNotification(message, lineNoticeType());
}

void LoggerBase::notifyProgress(double fraction, const LightweightString<wchar_t>& text) const
{
   const NotifyMsg message("TaskLogProgress",
                           Zb::Ptr<iObject>(new ProgressReportClient::ProgressSnapshot(float(fraction), text)));
   notifier_.issueNotification(message, progressNoticeType());
}
