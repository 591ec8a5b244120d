#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "outside/utility/iTaskLog.h"

class iBackgroundTaskQueue;

// A task run on one of the editor's background task queues.
class iBackgroundTask : public iObject
{
public:
   // Importance: tasks of importance 0 are not shown to the user; 2 makes a task memorable.
   enum eImportance
   {
      eUnseen = 0,
      eNormal = 1,
      eMemorable = 2
   };

   enum eStatus
   {
      eNoOutcome = 0,
      eRunning = 1,
      ePaused = 2,
      eStopped = 3,
      eComplete = 4,
      eFailed = 5
   };

   virtual int execute() = 0;
   virtual void waitForCompletion() = 0;
   // From 0 to 1 (1: done).
   virtual float getProgress() const = 0;
   virtual LightweightString<char> getID() const = 0;
   virtual LightweightString<wchar_t> getDescription() const = 0;
   virtual int getImportance() const = 0;
   virtual Zb::Ptr<iTaskLog> getLog() const = 0;
   virtual int getLifetime() const = 0;
   virtual bool isAbortable() const = 0;
   virtual bool isMemorable() const { return getImportance() == eMemorable; }
   virtual iBackgroundTaskQueue* getQueue() const = 0;
   virtual void setQueue(iBackgroundTaskQueue* queue) = 0;
   virtual int getStatus() const = 0;
   virtual void setStatus(int status) = 0;
};
