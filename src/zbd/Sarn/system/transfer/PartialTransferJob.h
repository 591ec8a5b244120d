#pragma once

#include "zbd/Sarn/system/transfer/TransferJobs.h"

#include <vector>

namespace ZbSarn {

// A media transfer of clip regions that some sequences of the open project use, copied as
// partial clips into the current server project. Once the copy is complete it offers to
// fill the sequences with the new clip sections; when another project is open it saves
// itself into that project's "Jobs" folder, to be completed when that project is entered.
class PartialTransferJob : public TransferMediaJob
{
public:
   PartialTransferJob(const std::vector<iRemoteProjectSpace::AssetInstance>& selection,
                      const std::vector<TransferMediaJob::SourceItem>& items, const MediaSpaceFolder& destination);
   explicit PartialTransferJob(const Zb::Ptr<JSON::Element>& saved);

   // Null for a saved job whose "projectspace" is not a known projects folder.
   static Zb::Ptr<iServerJob> build(const Zb::Ptr<JSON::Element>& saved);

   LightweightString<wchar_t> asJSON() const override;
   bool handleCompletion(Zb::Ptr<iTaskLog> log) override;

   const std::vector<Cookie>& getSequences() const { return sequences_; }
   const Cookie& getProject() const { return project_; }
   const LightweightString<wchar_t>& getProjectSpace() const { return projectSpace_; }

private:
   std::vector<Cookie> sequences_;
   Cookie project_;
   LightweightString<wchar_t> projectSpace_;
   int32_t submitted_ = -1;
};

} // namespace ZbSarn
