// A saved server-job file as the job builders read it, and the same text as a scan,
// automation or copy status reply. Promises: a rebuilt job keeps the file's id and writes
// it back in its own saved form, which reads back to the same id; a status reply gives a
// status the queue knows (0 to 5).

#include "fuzz/FuzzTarget.h"
#include "outside/utility/JSON.h"
#include "outside/utility/TaskLog.h"
#include "zbd/Sarn/system/AutomationJobs.h"
#include "zbd/Sarn/system/ServerJobQueue.h"
#include "zbd/Sarn/system/scan/ScanJobs.h"
#include "zbd/Sarn/system/transfer/PartialTransferJob.h"
#include "zbd/Sarn/system/transfer/TransferJobs.h"

using namespace ZbSarn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 1 << 16)
      return 0;
   const Zb::Ptr<JSON::Element> saved = JSON::parse(reinterpret_cast<const char*>(data), size);
   if (!saved)
      return 0;
   const Zb::Ptr<iTaskLog> log(new TaskLog);

   using Builder = Zb::Ptr<iServerJob> (*)(const Zb::Ptr<JSON::Element>&);
   for (const Builder build : {&ScanMediaSpaceJob::build, &ScanAssetJob::build, &TransferMediaJob::build,
                               &AutomationJobBase::build, &PartialTransferJob::build, &TransferFolderJob::build}) {
      const Zb::Ptr<iServerJob> job = build(saved);
      if (!job)
         continue;
      ZB_FUZZ_CHECK(job->getID() == ServerJobs::savedID(saved));
      const Zb::Ptr<JSON::Element> again = JSON::parse(job->asJSON());
      ZB_FUZZ_CHECK(again && again->isObject());
      ZB_FUZZ_CHECK(ServerJobs::savedID(again) == job->getID());
      job->getTitle();
   }

   for (const int httpStatus : {0, 200, 404}) {
      const auto scan = Zb::dynamicCast<ScanJobBase>(ScanMediaSpaceJob::build(saved->isObject() ? saved : JSON::parse("{}")));
      const int scanned = scan->readStatusReply(saved, httpStatus, log);
      ZB_FUZZ_CHECK(scanned >= 0 && scanned <= 5);
      const auto run = Zb::dynamicCast<AutomationJobBase>(AutomationJobBase::build(JSON::parse("{}")));
      const int ran = run->readStatusReply(saved, httpStatus, log);
      ZB_FUZZ_CHECK(ran >= 0 && ran <= 5);
   }
   bool complete = false;
   const int copied = TransferJobs::readCopyStatus(saved, log, &complete);
   ZB_FUZZ_CHECK(copied == 0 || copied == 1 || copied == 4 || copied == 5);
   ZB_FUZZ_CHECK(complete == (copied == 4));
   return 0;
}
