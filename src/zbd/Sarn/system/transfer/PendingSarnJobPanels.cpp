/*
 * Gives the transfer jobs constructors that do little more than store their arguments, and build()
 * functions that return null whatever they are handed, so no job comes back from saved JSON here.
 * It defines the same members as TransferJobs.cpp and PartialTransferJob.cpp, so a program can
 * link only one of the two sets.
 */
#include "outside/editing/EditInfo.h"
#include "zbd/Sarn/system/transfer/TransferJobs.h"

namespace ZbSarn {

TransferMediaJob::TransferMediaJob(const std::vector<SourceItem>& items, const MediaSpaceFolder& destination,
                                   const DatabaseID& destinationProject, bool keepSourceFolders)
   : destination_(destination), destinationProject_(destinationProject), items_(items), keepSourceFolders_(keepSourceFolders)
{
}

Zb::Ptr<iServerJob> TransferMediaJob::build(const Zb::Ptr<JSON::Element>&)
{
   return Zb::Ptr<iServerJob>();
}

TransferFolderJob::TransferFolderJob(const MediaSpaceFolder& source, const MediaSpaceFolder& destination, bool recursive)
   : sources_{source}, destination_(destination), recursive_(recursive)
{
}

TransferFolderJob::TransferFolderJob(const std::vector<MediaSpaceFolder>& sources, const MediaSpaceFolder& destination,
                                     bool recursive)
   : sources_(sources), destination_(destination), recursive_(recursive)
{
}

Zb::Ptr<iServerJob> TransferFolderJob::build(const Zb::Ptr<JSON::Element>&)
{
   return Zb::Ptr<iServerJob>();
}

// The project id -1 keeps buildRequest() from naming a destination project. Project, project
// folder and submission time keep their defaults.
PartialTransferJob::PartialTransferJob(const std::vector<iRemoteProjectSpace::AssetInstance>& selection,
                                       const std::vector<TransferMediaJob::SourceItem>& items, const MediaSpaceFolder& destination)
   : TransferMediaJob(items, destination, DatabaseID(-1), false)
{
   // The kind is tested first, so EditInfo is only made for cookies of kind 'E'.
   for (const iRemoteProjectSpace::AssetInstance& entry : selection)
      if (entry.cookie_.kind() == 'E' && EditInfo(entry.cookie_).getLogType() == 2)
         sequences_.push_back(entry.cookie_);
}

Zb::Ptr<iServerJob> PartialTransferJob::build(const Zb::Ptr<JSON::Element>&)
{
   return Zb::Ptr<iServerJob>();
}

} // namespace ZbSarn
