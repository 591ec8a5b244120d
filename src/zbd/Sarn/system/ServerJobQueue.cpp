#include "zbd/Sarn/system/ServerJobQueue.h"

#include "outside/utility/BackgroundTaskQueueManager.h"

#include <algorithm>

ServerJobQueue& ServerJobQueue::instance()
{
   static ServerJobQueue* const queue = new ServerJobQueue; // jobs may be restored until exit
   return *queue;
}

ServerJobQueue::ServerJobQueue()
{
   BackgroundTaskQueueManager::instance()->addQueue(this);
   Shutdown::addCallback(new Shutdown::MethodCallback<ServerJobQueue>(this, &ServerJobQueue::shutdown), 100);
}

bool ServerJobQueue::queue(const Zb::Ptr<iBackgroundTask>& task, bool)
{
   if (task)
      task->setStatus(iBackgroundTask::eStopped);
   return false;
}

void ServerJobQueue::shutdown(Shutdown::eExitType)
{
   std::lock_guard<std::mutex> hold(lock_);
   shutDown_ = true;
}

bool ServerJobQueue::isShutDown() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return shutDown_;
}

void ServerJobQueue::registerJobBuilder(const LightweightString<char>& type, const Builder& builder)
{
   std::lock_guard<std::mutex> hold(lock_);
   if (std::none_of(builders_.begin(), builders_.end(), [&type](const auto& each) { return each.first == type; }))
      builders_.emplace_back(type, builder);
}

ServerJobQueue::Builder ServerJobQueue::getJobBuilder(const LightweightString<char>& type) const
{
   std::lock_guard<std::mutex> hold(lock_);
   for (const auto& each : builders_)
      if (each.first == type)
         return each.second;
   return Builder();
}

std::vector<LightweightString<char>> ServerJobQueue::getJobTypes() const
{
   std::lock_guard<std::mutex> hold(lock_);
   std::vector<LightweightString<char>> types;
   for (const auto& each : builders_)
      types.push_back(each.first);
   return types;
}

void ServerJobQueue::queue(const Zb::Ptr<iServerJob>& job)
{
   if (!job)
      return;
   std::lock_guard<std::mutex> hold(lock_);
   jobs_.push_back(job);
}

std::vector<Zb::Ptr<iServerJob>> ServerJobQueue::getJobs() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return jobs_;
}

void ServerJobQueue::restoreProjectSpaceJobs(const LightweightString<wchar_t>&)
{
}

void ServerJobQueue::restoreProjectJobs(const Cookie&)
{
}
