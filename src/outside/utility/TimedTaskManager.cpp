#include "outside/utility/TimedTaskManager.h"

#include "Zb/CriticalSection.h"

#include <map>

namespace {

struct Registry
{
   CriticalSection lock;
   std::map<LightweightString<char>, Zb::Ptr<TimedTaskBase>> tasks;
};

Registry& registry()
{
   // Never destroyed: a library may time a step while the process shuts down.
   static Registry* const tasks = new Registry();
   return *tasks;
}

} // namespace

Zb::Ptr<TimedTaskBase> TimedTaskManager::getTimedTask(const LightweightString<char>& name)
{
   Registry& tasks = registry();
   CriticalSectionScope hold(tasks.lock);
   Zb::Ptr<TimedTaskBase>& task = tasks.tasks[name];
   if (!task)
      task = Zb::Ptr<TimedTaskBase>(new TimedTaskBase(name));
   return task;
}
