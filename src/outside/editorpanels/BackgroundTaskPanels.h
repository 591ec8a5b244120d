#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/NotifyMsg.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/iTableAdaptor.h"
#include "outside/utility/iBackgroundTask.h"
#include "outside/utility/iBackgroundTaskQueue.h"

#include <vector>

class Button;
class EventHandler;
class TableWidget;

// The editor's panels of background tasks: the queued and running tasks of the queues the
// user sees (kind 1), and the records of those that have completed. Both are tables over
// the queues, kept up to date from the queues' notices, which reach them on the
// user-interface thread and are dropped once the panel has gone. User-interface thread.

// The queued and running tasks: description, progress and status, with an Abort button for
// the chosen task when it can be aborted.
//
// Every monitor bears the idstring "BackgroundTaskView". Only widgets standing on the root
// canvas are found by that name (findGlob), so a monitor of its own counts as a view of the
// tasks while one placed inside another panel (the project card's) does not.
//
// When its list becomes empty after having held tasks, the monitor sends its parent
// tasksCompleteMsg() (named messages of nested panels reach the owner through forwarding).
// While tasks are listed, each time event redraws the table, so their progress moves.
class EDITORPANELS_API BackgroundTasksMonitorPanel : public StandardPanel, public iTableAdaptor
{
public:
   static const LightweightString<char>& tasksCompleteMsg();

   explicit BackgroundTasksMonitorPanel(const StandardPanel::InitArgs& args);
   ~BackgroundTasksMonitorPanel() override;

   // The tasks listed, running first, queue by queue.
   const std::vector<Zb::Ptr<iBackgroundTask>>& getTasks() const { return tasks_; }
   TableWidget* getTable() const { return table_; }
   Button* getAbortButton() const { return abort_; }
   // Chooses a row (the table's current cell) and sets the Abort button to match.
   void chooseRow(unsigned row);
   // Asks the chosen task to stop, when it can be aborted.
   int handleAbort(const NotifyMsg& message);

   // iTableAdaptor: column 0 the description, 1 the progress, 2 the status.
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override;
   unsigned getSize() const override { return unsigned(tasks_.size()); }
   bool isReadOnly(const XY<int>&) const override { return true; }
   std::vector<TableColumnDescription> getColumnDefinitions() const override;

   // A time event: the listed tasks' progress is shown again.
   void handleTick();

private:
   int handleQueued(const NotifyMsg& message);
   int handleCompleted(const NotifyMsg& message);
   // Lists the tasks again; tells the parent when the last one has gone.
   void refresh();
   iBackgroundTask* chosenTask() const;

   std::vector<Zb::Ptr<iBackgroundTask>> tasks_;
   // Tasks announced as queued whose completion has not been heard: the notice may come
   // after the queue has already let go of the task.
   std::vector<Zb::Ptr<iBackgroundTask>> announced_;
   // Tasks announced as completed that their queue still lists (a queue lets go of a task
   // only after announcing its completion).
   std::vector<Zb::Ptr<iBackgroundTask>> ended_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
   Zb::Ptr<EventHandler> ticker_;
   TableWidget* table_ = nullptr;
   Button* abort_ = nullptr;
   bool hadTasks_ = false;
};

// The completed tasks: description, completion time and final status, newest first, with a
// Clear button that forgets them.
class EDITORPANELS_API CompletedBackgroundTasksPanel : public StandardPanel, public iTableAdaptor
{
public:
   explicit CompletedBackgroundTasksPanel(const StandardPanel::InitArgs& args);
   ~CompletedBackgroundTasksPanel() override;

   const std::vector<iBackgroundTaskQueue::CompletedTask>& getRecords() const { return records_; }
   TableWidget* getTable() const { return table_; }
   Button* getClearButton() const { return clear_; }
   // Forgets the completed tasks of every queue the panel lists.
   int handleClear(const NotifyMsg& message);

   // iTableAdaptor: column 0 the description, 1 the completion time, 2 the final status.
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override;
   unsigned getSize() const override { return unsigned(records_.size()); }
   bool isReadOnly(const XY<int>&) const override { return true; }
   std::vector<TableColumnDescription> getColumnDefinitions() const override;

private:
   int handleCompleted(const NotifyMsg& message);
   void refresh();

   std::vector<iBackgroundTaskQueue::CompletedTask> records_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
   TableWidget* table_ = nullptr;
   Button* clear_ = nullptr;
};
