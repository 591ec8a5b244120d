/*
 * Writes a short text description of an edit as its proxy file and reports progress around the
 * write. Callers can fill the parameters with getProxyParams and pass them to renderToFile. A
 * shared atomic count lets failNextRenders make later renders fail, from any thread.
 */
#include "outside/importexport/ProxyTask.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <atomic>
#include <string>

namespace {

std::atomic<unsigned> rendersToFail{0};

// Takes one failure off the count; true when this render is to fail.
bool takeFailure()
{
   // A failed exchange reloads left, so the loop retries with the current count and stops at 0
   // without wrapping. left ends as the count before the decrement: a count of 2 gives true twice,
   // then false.
   unsigned left = rendersToFail;
   while (left != 0 && !rendersToFail.compare_exchange_weak(left, left - 1)) {
   }
   return left != 0;
}

} // namespace

void ProxyTask::getProxyParams(const EditPtr& edit, Zb::FileWriterParams& params)
{
   Journal::record("ProxyTask::getProxyParams", {edit ? edit->getCookie().asString().c_str() : ""});
   params.fileType_ = "proxy";
   params.frameRate_ = edit ? edit->getSourceFrameRate() : Zb::eFrameRateNone;
}

int ProxyTask::renderToFile(const EditPtr& edit, const Zb::FileWriterParams& params,
                            const LightweightString<wchar_t>& path, const LoggerHandle& log)
{
   Journal::record("ProxyTask::renderToFile",
                   {edit ? edit->getCookie().asString().c_str() : "", toUTF8(path).c_str()});
   // The edit is tested first, so an empty edit does not use up a requested failure.
   if (!edit || takeFailure())
      return 0;
   log.updateProgress(0, edit->getName());

   const std::string text = "edit " + std::string(edit->getCookie().asString().c_str()) + "\nname " +
                            toUTF8(edit->getName()).c_str() + "\nlength " + std::to_string(edit->getLength()) +
                            "\ntype " + params.fileType_.c_str() + "\nrate " + std::to_string(int(params.frameRate_)) +
                            "\n";
   Zb::Ptr<iFile> file = OS()->fileMgr()->openFile(path, iFile::eWrite, iFile::eCreateAlways, iFile::eShareNone, 0);
   if (!file || !file->write(const_cast<char*>(text.data()), unsigned(text.size())))
      return 0;
   // Reached only after the write succeeded, so a failed render never reports 1.
   log.updateProgress(1, edit->getName());
   return 1;
}

void ProxyTask::failNextRenders(unsigned count)
{
   // Replaces what is left of an earlier count rather than adding to it.
   rendersToFail = count;
}
