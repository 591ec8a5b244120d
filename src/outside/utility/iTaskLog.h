#pragma once

#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "Zb/Callback.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"

// The log of a background task: lines of output and the task's progress, and listeners
// that hear both as they happen.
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
      eSuccess = 5, // a run's result line, such as the file it wrote
      eSevere = 6,  // a line the user must see: like an error, it makes the task need the user
      eHeading = 8, // the heading of one task's lines in a gathered log
      eSuccessfulEnd = 9
   };

   // What a listener hears (addListener).
   enum eListenerKind
   {
      // Every notice: written lines (payload LoggerBase::Item) and progress (payload
      // ProgressReportClient::ProgressSnapshot).
      eAllNotices = 0,
      // Progress only.
      eProgressNotices = 1
   };

   virtual void write(const LightweightString<wchar_t>& text, int outputType) = 0;
   // fraction from 0 to 1 (1: done), with a text that says what is being done.
   virtual void updateProgress(double fraction, const LightweightString<wchar_t>& text) = 0;
   virtual void incIndent() = 0;
   virtual void decIndent() = 0;
   // The last fraction reported, 0 before any.
   virtual double getProgress() const = 0;
   // Divides the progress into count equal steps, the first under way: a fraction reported
   // during a step counts within that step's share. Not nested: a new start replaces the
   // steps. A count below 1 divides nothing.
   virtual void startSubTasks(int count) = 0;
   // Completes the step under way and reports the progress reached.
   virtual void nextSubTask() = 0;
   // Fractions count for the whole task again.
   virtual void endSubTasks() = 0;

   // Registers callback for the notices of kind (eListenerKind); the registration lasts as
   // long as the guard; an unknown kind registers nothing (empty guard). Notices are issued
   // on the thread that wrote or reported, after the log has recorded the change.
   virtual Zb::Ptr<Zb::Guard> addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback, int kind) = 0;
};

class UTILITY_API ProgressReportClient
{
public:
   // The payload of a progress notice of a task log.
   class UTILITY_API ProgressSnapshot : public iObject
   {
   public:
      ProgressSnapshot(float fraction, const LightweightString<wchar_t>& text) : fraction(fraction), text(text) {}

      float fraction; // 0 to 1
      LightweightString<wchar_t> text;
   };

   virtual ~ProgressReportClient() = default;
   // A step of work done: the fraction of the whole (0 to 1) and what is being done.
   virtual void reportProgress(float, const LightweightString<wchar_t>&) {}

   // The combined progress of the log, from 0 to 1; 0 for no log.
   static float calcAggregateProgress(const Zb::Ptr<iTaskLog>& log);
};
