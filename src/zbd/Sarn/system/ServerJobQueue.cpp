#include "zbd/Sarn/system/ServerJobQueue.h"

#include "outside/utility/Shutdown.h"

#include <algorithm>

ServerJobQueue& ServerJobQueue::instance()
{
   static ServerJobQueue* const queue = new ServerJobQueue; // jobs may be restored until exit
   return *queue;
}

ServerJobQueue::ServerJobQueue()
{
   // The queue's jobs end with their own code; the place in the shut-down order is kept.
   Shutdown::addCallback(
      +[](Shutdown::eExitType) {}, 100);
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

Zb::Ptr<iServerJob> ScanMediaSpaceJob::build(const Zb::Ptr<JSON::Element>&)
{
   return Zb::Ptr<iServerJob>();
}
Zb::Ptr<iServerJob> ScanAssetJob::build(const Zb::Ptr<JSON::Element>&)
{
   return Zb::Ptr<iServerJob>();
}
Zb::Ptr<iServerJob> AutomationJobBase::build(const Zb::Ptr<JSON::Element>&)
{
   return Zb::Ptr<iServerJob>();
}
namespace ZbSarn {
Zb::Ptr<iServerJob> TransferMediaJob::build(const Zb::Ptr<JSON::Element>&)
{
   return Zb::Ptr<iServerJob>();
}
Zb::Ptr<iServerJob> PartialTransferJob::build(const Zb::Ptr<JSON::Element>&)
{
   return Zb::Ptr<iServerJob>();
}
Zb::Ptr<iServerJob> TransferFolderJob::build(const Zb::Ptr<JSON::Element>&)
{
   return Zb::Ptr<iServerJob>();
}
} // namespace ZbSarn
