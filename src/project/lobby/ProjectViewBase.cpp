#include "project/lobby/ProjectViewBase.h"

#include "outside/toolkit/Glib.h"
#include "outside/utility/BackgroundTaskQueueManager.h"
#include "outside/utility/iBackgroundTaskQueue.h"
#include "project/lobby/UILauncher.h"

namespace {

// Whether a widget of the tree below canvas refuses to go for the exit.
bool anyWidgetRefuses(const Canvas* canvas)
{
   bool refuses = false;
   canvas_walk_children(canvas, [&refuses](Canvas* child) {
      if (refuses)
         return;
      const Glob* glob = canvas_to_glob(child);
      refuses = (glob && !glob->canBeDestroyed(1)) || anyWidgetRefuses(child);
   });
   return refuses;
}

// A task of the project's queues that must finish before the project may be left.
bool projectTaskPending()
{
   for (iBackgroundTaskQueue* queue : BackgroundTaskQueueManager::instance()->getQueues(iBackgroundTaskQueue::eUserQueue))
      for (const Zb::Ptr<iBackgroundTask>& task : queue->getQueuedTasks())
         if (task && task->getLifetime() == 0)
            return true;
   return false;
}

} // namespace

ProjectViewBase::ProjectViewBase(const GlobCreationInfo& info) : Glob(info)
{
}

ProjectViewBase::~ProjectViewBase() = default;

void ProjectViewBase::saveState()
{
}

bool ProjectViewBase::isProjectExitAllowed()
{
   if (!UILauncher::instance().inLobby() && projectTaskPending()) {
      makeMessage(UIString(13046));
      return false;
   }
   return !anyWidgetRefuses(glib_rootcanvas());
}
