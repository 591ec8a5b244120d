/*
 * An in-memory log whose state sits behind a single lock; the getters hand out copies, so a caller
 * can go through them while other threads keep writing.
 */
#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "Zb/CriticalSection.h"
#include "Zb/StdAllocator.h"
#include "outside/utility/LoggerBase.h"

#include <vector>

// A task log kept in memory, with listeners (LoggerBase). Thread-safe.
class UTILITY_API TaskLog : public LoggerBase
{
public:
   struct Item
   {
      LightweightString<wchar_t> text;
      int outputType;
      // The indent in force when the line was written; later changes of indent leave it alone.
      int indent;
   };
   using Items = std::vector<Item, StdAllocator<Item>>;

   void write(const LightweightString<wchar_t>& text, int outputType) override;
   void updateProgress(double fraction, const LightweightString<wchar_t>& text) override;
   void incIndent() override;
   void decIndent() override;
   double getProgress() const override;
   void startSubTasks(int count) override;
   void nextSubTask() override;
   void endSubTasks() override;

   // The step under way (from 0) and the number of steps; both 0 outside sub-tasks.
   struct SubTasks
   {
      int current = 0;
      int count = 0;
   };

   Items getItems() const;
   bool hasOutput() const override;
   std::vector<LoggerBase::Item> getOutput() const override;
   LightweightString<wchar_t> getProgressText() const;
   SubTasks getSubTasks() const;

private:
   // Guards the members below; mutable so that const getters can take it.
   mutable CriticalSection lock_;
   Items items_;
   int indent_ = 0;
   // Progress of the whole task, with the sub-task position already worked in.
   double progress_ = 0;
   LightweightString<wchar_t> progressText_;
   SubTasks subTasks_;
};
