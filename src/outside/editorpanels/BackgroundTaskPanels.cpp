/*
 * Shows the user queues' tasks in two table panels, one for tasks still to finish, with an abort
 * button, and one for completed tasks, with a clear button. Each panel keeps its own list, which
 * refresh() rebuilds from the queues and getFieldText() indexes by row. Queue notices reach the
 * handlers through user-interface thread callbacks and lead to a refresh. The monitor also
 * remembers announced and ended tasks, because a notice and the queue's contents need not change
 * at the same moment, and it redraws on time ticks so that progress moves between notices.
 */
#include "outside/editorpanels/BackgroundTaskPanels.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "misc/ResourceStrings.h"
#include "outside/editorpanels/PanelTexts.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/EventHandler.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/BackgroundTaskQueueManager.h"
#include "outside/utility/TaskDisplayName.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {


// The queues whose tasks the user sees.
constexpr int kUserQueues = iBackgroundTaskQueue::eUserQueue;

std::vector<iBackgroundTaskQueue*> userQueues()
{
   return BackgroundTaskQueueManager::instance()->getQueues(kUserQueues);
}

// With queued true, a task without an outcome reads as waiting; with false it gets the text for no
// outcome.
LightweightString<wchar_t> statusText(int status, bool queued)
{
   if (queued && status == iBackgroundTask::eNoOutcome)
      return resourceStrW(PanelTexts::kWaiting);
   // A status outside the known range is shown as its number, since no text can be looked up for
   // it.
   if (status < iBackgroundTask::eNoOutcome || status > iBackgroundTask::eFailed)
      return LightweightString<wchar_t>(std::to_wstring(status).c_str());
   // The status is the offset from kStatusNoOutcome, so the resource texts must stay in the order
   // of the status values.
   return resourceStrW(ResId(PanelTexts::kStatusNoOutcome + status));
}

std::vector<TableColumnDescription> columns(ResId middle, int width)
{
   // The description takes what the two narrow columns leave, so the widths add up exactly: 503
   // gives 100 for each narrow one and 303 for the description.
   const int narrow = width / 5;
   return {TableColumnDescription(UIString(PanelTexts::kDescription), 'u', width - 2 * narrow, true),
           TableColumnDescription(UIString(middle), 'u', narrow, true),
           TableColumnDescription(UIString(PanelTexts::kStatus), 'u', narrow, true)};
}

// A table filling the panel's user area above a row of one button at its bottom right.
template <class Panel>
void buildTable(Panel* panel, ResId buttonText, TableWidget*& table, Button*& button,
                int (Panel::*pressed)(const NotifyMsg&))
{
   const Zb::Rectangle<int> area = panel->getUserArea();
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   GlobCreationInfo buttonArgs(UifStd::calcTextWidth(resourceStrW(buttonText)) + 2 * gap, row);
   // In an area 300 wide, a button 80 wide starts at 220; in an area narrower than the button it
   // starts at 0 instead of a negative offset.
   button = panel->template createChild<Button>(buttonArgs, Glob::UserBottomLeft(std::max(0, area.width() - buttonArgs.width), 0));
   button->setLabel(UIString(buttonText));
   button->setCallback(WidgetCallback(makeUIThreadCallback(panel, pressed, false), {}));
   TableWidget::InitArgs tableArgs(panel, area.width(), std::max(0, area.height() - row - gap), 0, row);
   table = panel->template createChild<TableWidget>(tableArgs, Glob::UserTopLeft(0, 0));
}

// Hands the time events to a monitor; the monitor removes it from the time server before
// it goes.
class MonitorTicker : public EventHandler
{
public:
   explicit MonitorTicker(BackgroundTasksMonitorPanel* monitor) : monitor_(monitor) {}
   int handleEvent(Event& event) override
   {
      if (event.type_ == eTimeTick)
         monitor_->handleTick();
      return 1;
   }

private:
   BackgroundTasksMonitorPanel* monitor_;
};

} // namespace

// Monitor ------------------------------------------------------------------------------------

const LightweightString<char>& BackgroundTasksMonitorPanel::tasksCompleteMsg()
{
   static const LightweightString<char> message("BackgroundTasksMonitorPanel::tasksComplete");
   return message;
}

BackgroundTasksMonitorPanel::BackgroundTasksMonitorPanel(const StandardPanel::InitArgs& args) : StandardPanel(args)
{
   setIdString("BackgroundTaskView");
   buildTable(this, PanelTexts::kAbort, table_, abort_, &BackgroundTasksMonitorPanel::handleAbort);
   BackgroundTaskQueueManager* manager = BackgroundTaskQueueManager::instance();
   // Listening starts before the first refresh, so a task queued between the two steps is not
   // missed.
   guards_.push_back(manager->addListener(kUserQueues,
                                          makeUIThreadCallback(this, &BackgroundTasksMonitorPanel::handleQueued, false),
                                          BackgroundTaskQueueManager::taskQueuedType()));
   guards_.push_back(manager->addListener(kUserQueues,
                                          makeUIThreadCallback(this, &BackgroundTasksMonitorPanel::handleCompleted, false),
                                          BackgroundTaskQueueManager::taskCompletedType()));
   ticker_ = Zb::Ptr<EventHandler>(new MonitorTicker(this));
   EventTimeServer::registerForTimeEvents(ticker_.get());
   // Needs table_ and abort_, which buildTable has set by now.
   refresh();
}

BackgroundTasksMonitorPanel::~BackgroundTasksMonitorPanel()
{
   EventTimeServer::deregisterForTimeEvents(ticker_.get());
   // Ends the registrations while the members that the handlers use still exist.
   guards_.clear();
}

void BackgroundTasksMonitorPanel::handleTick()
{
   // Progress and status are read from the tasks at drawing time, so a redraw is enough here;
   // changes to the list itself come with the notices.
   if (!tasks_.empty())
      table_->redraw();
}

std::vector<TableColumnDescription> BackgroundTasksMonitorPanel::getColumnDefinitions() const
{
   return columns(PanelTexts::kProgress, getUserArea().width());
}

LightweightString<wchar_t> BackgroundTasksMonitorPanel::getFieldText(const XY<int>& cell) const
{
   if (cell.y < 0 || size_t(cell.y) >= tasks_.size())
      return {};
   const iBackgroundTask& task = *tasks_[size_t(cell.y)];
   switch (cell.x) {
   case 0:
      return taskDisplayName(task.getDescription(), task.getID());
   case 1: {
      // Clamped before rounding, so 0.426 shows as 43% and 1.2 as 100%.
      const float progress = std::clamp(task.getProgress(), 0.0f, 1.0f);
      return LightweightString<wchar_t>((std::to_wstring(int(std::lround(progress * 100))) + L"%").c_str());
   }
   case 2:
      return statusText(task.getStatus(), true);
   default:
      return {};
   }
}

namespace {

// Compares by address, so two tasks with the same description stay distinct.
bool holds(const std::vector<Zb::Ptr<iBackgroundTask>>& tasks, const iBackgroundTask* task)
{
   return std::any_of(tasks.begin(), tasks.end(), [&](const Zb::Ptr<iBackgroundTask>& t) { return t.get() == task; });
}

void drop(std::vector<Zb::Ptr<iBackgroundTask>>& tasks, const iBackgroundTask* task)
{
   tasks.erase(std::remove_if(tasks.begin(), tasks.end(), [&](const Zb::Ptr<iBackgroundTask>& t) { return t.get() == task; }),
               tasks.end());
}

} // namespace

int BackgroundTasksMonitorPanel::handleQueued(const NotifyMsg& message)
{
   // The task is held here until its completion notice, and a repeated notice adds no second row.
   if (const Zb::Ptr<iBackgroundTask> task = message.getData<iBackgroundTask>(); task && !holds(announced_, task.get()))
      announced_.push_back(task);
   refresh();
   return 0;
}

int BackgroundTasksMonitorPanel::handleCompleted(const NotifyMsg& message)
{
   if (const Zb::Ptr<iBackgroundTask> task = message.getData<iBackgroundTask>()) {
      drop(announced_, task.get());
      // The queue may still list the task at this point; ended_ keeps it out of the table until
      // the queue lets it go.
      ended_.push_back(task);
   }
   refresh();
   return 0;
}

// Rebuilds the list from the queues, less the ended tasks, plus the announced ones not found
// there. With A and B queued, B in ended_ and C in announced_, the table shows A and C, and B
// stays in ended_ until a refresh no longer finds it queued.
void BackgroundTasksMonitorPanel::refresh()
{
   std::vector<Zb::Ptr<iBackgroundTask>> listed;
   std::vector<Zb::Ptr<iBackgroundTask>> stillEnding;
   for (iBackgroundTaskQueue* queue : userQueues()) {
      for (const Zb::Ptr<iBackgroundTask>& task : queue->getQueuedTasks()) {
         if (task)
            (holds(ended_, task.get()) ? stillEnding : listed).push_back(task);
      }
   }
   // A task announced but already gone from its queue has not been shown ending yet.
   for (const Zb::Ptr<iBackgroundTask>& task : announced_)
      if (!holds(listed, task.get()))
         listed.push_back(task);
   // Replaced only after the loops, which still read the old list; an ended task that no queue
   // lists any more is forgotten here.
   ended_ = std::move(stillEnding);
   tasks_ = std::move(listed);
   // The row number is kept, not the task: with the cursor on row 1 of A, B, C, losing A puts it
   // on C. The abort button must therefore be set again for the task now there.
   chooseRow(unsigned(std::max(0, table_->getCurPos().y)));
   table_->redraw();
   if (!tasks_.empty()) {
      hadTasks_ = true;
   } else if (hadTasks_) {
      // Cleared before sending, so the owner is told once for each time the list empties, and not
      // at all when the panel opens without tasks.
      hadTasks_ = false;
      if (Glob* owner = parent())
         sendMsg(owner, this, tasksCompleteMsg());
   }
}

void BackgroundTasksMonitorPanel::chooseRow(unsigned row)
{
   // The cursor moves first, because chosenTask() reads the row back from the table.
   table_->setCurPos(XY<int>(0, int(row)), 0);
   iBackgroundTask* task = chosenTask();
   abort_->setActive(task && task->isAbortable());
   abort_->redraw();
}

// Gives null when the cursor is outside the list. The pointer is not counted, and the next refresh
// may release the task, so it must not be kept.
iBackgroundTask* BackgroundTasksMonitorPanel::chosenTask() const
{
   const int row = table_->getCurPos().y;
   return row >= 0 && size_t(row) < tasks_.size() ? tasks_[size_t(row)].get() : nullptr;
}

int BackgroundTasksMonitorPanel::handleAbort(const NotifyMsg&)
{
   // The framework's way to abort: a running task sees the status and ends, a waiting one
   // never starts.
   if (iBackgroundTask* task = chosenTask(); task && task->isAbortable())
      task->setStatus(iBackgroundTask::eStopped);
   // The list is unchanged here; the row shows the new status until a refresh drops it.
   table_->redraw();
   return 0;
}

// Completed tasks ----------------------------------------------------------------------------

CompletedBackgroundTasksPanel::CompletedBackgroundTasksPanel(const StandardPanel::InitArgs& args) : StandardPanel(args)
{
   setIdString("CompletedBackgroundTasksPanel");
   buildTable(this, PanelTexts::kClear, table_, clear_, &CompletedBackgroundTasksPanel::handleClear);
   guards_.push_back(BackgroundTaskQueueManager::instance()->addListener(
      kUserQueues, makeUIThreadCallback(this, &CompletedBackgroundTasksPanel::handleCompleted, false),
      BackgroundTaskQueueManager::taskCompletedType()));
   // Runs after the listener is in place, so a task completing during construction still gets
   // listed.
   refresh();
}

CompletedBackgroundTasksPanel::~CompletedBackgroundTasksPanel()
{
   guards_.clear();
}

std::vector<TableColumnDescription> CompletedBackgroundTasksPanel::getColumnDefinitions() const
{
   return columns(PanelTexts::kCompletedAt, getUserArea().width());
}

LightweightString<wchar_t> CompletedBackgroundTasksPanel::getFieldText(const XY<int>& cell) const
{
   if (cell.y < 0 || size_t(cell.y) >= records_.size())
      return {};
   const iBackgroundTaskQueue::CompletedTask& record = records_[size_t(cell.y)];
   switch (cell.x) {
   case 0:
      return record.description;
   case 1:
      return OS()->fileMgr()->asString(record.completedAt, iFileManager::eShortDate, iFileManager::eShowTime);
   case 2:
      // A record is no longer queued, so a missing outcome must not read as waiting.
      return statusText(record.status, false);
   default:
      return {};
   }
}

int CompletedBackgroundTasksPanel::handleCompleted(const NotifyMsg&)
{
   refresh();
   return 0;
}

// Empties the queues' own records; clearing just records_ would bring the rows back at the next
// refresh.
int CompletedBackgroundTasksPanel::handleClear(const NotifyMsg&)
{
   for (iBackgroundTaskQueue* queue : userQueues())
      queue->clearCompletedTasks();
   refresh();
   return 0;
}

void CompletedBackgroundTasksPanel::refresh()
{
   records_.clear();
   for (iBackgroundTaskQueue* queue : userQueues()) {
      // One local list, so that both reverse iterators below belong to the same container.
      const std::vector<iBackgroundTaskQueue::CompletedTask> completed = queue->getCompletedTasks();
      // Reversed so that the stable sort leaves equal times newest first: records 5, 7a, 7b go in
      // as 7b, 7a, 5 and keep that order. Equal times from different queues stay in queue order.
      records_.insert(records_.end(), completed.rbegin(), completed.rend());
   }
   // Newest first; a queue keeps its records oldest first, and times may be equal.
   std::stable_sort(records_.begin(), records_.end(),
                    [](const iBackgroundTaskQueue::CompletedTask& a, const iBackgroundTaskQueue::CompletedTask& b) {
                       // Must stay a strict comparison; the sort requires that equal times order
                       // neither way.
                       return a.completedAt > b.completedAt;
                    });
   clear_->setActive(!records_.empty());
   clear_->redraw();
   table_->redraw();
}
