#pragma once

#include "OS/Ptr.h"
#include "misc/TimedTaskBase.h"

#include <utility>

// Times one section of a task for as long as it lives:
//
//    TaskRecorder timing(task, "decode");   // the section ends with the scope
//
// A recorder without a task does nothing.
class TaskRecorder
{
public:
   TaskRecorder(Zb::Ptr<TimedTaskBase> task, const char* name)
      : task_(std::move(task))
   {
      if (task_)
         task_->beginSection(name);
   }

   ~TaskRecorder()
   {
      if (task_)
         task_->endSection();
   }

   TaskRecorder(const TaskRecorder&) = delete;
   TaskRecorder& operator=(const TaskRecorder&) = delete;

private:
   Zb::Ptr<TimedTaskBase> task_;
};
