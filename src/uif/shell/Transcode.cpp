/*
 * Runs a command-line transcode: import the input file onto a media drive, then render each edit
 * the import made to an output file. Import and rendering write to one task log, whose progress
 * notices LogHandler prints as percentages. The exits of transcode go through finish, which also
 * stores the outcome for transcodeFailed to report afterwards.
 */
#include "uif/shell/Transcode.h"

#include "outside/importexport/DiskManager.h"
#include "outside/importexport/FileWriterParams.h"
#include "outside/importexport/ImportFileInfoRep.h"
#include "outside/importexport/Importer.h"
#include "outside/importexport/MediaDrive.h"
#include "outside/importexport/ProxyTask.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StartEnv.h"
#include "outside/utility/TaskLog.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {

std::atomic<bool> lastTranscodeFailed{false};

bool finish(bool succeeded)
{
   lastTranscodeFailed = !succeeded;
   return succeeded;
}

} // namespace

// Gives each edit its own file: for "out/clip.mov", index 0 keeps the path, index 1 gives
// "out/clip_2.mov" and index 2 "out/clip_3.mov".
LightweightString<wchar_t> transcodeOutputPath(const LightweightString<wchar_t>& path, unsigned index)
{
   if (index == 0)
      return path;
   const std::wstring text(path.c_str());
   const size_t nameStart = text.find_last_of(L'/') == std::wstring::npos ? 0 : text.find_last_of(L'/') + 1;
   size_t dot = text.find_last_of(L'.');
   // A leading dot names a hidden file, not an extension.
   if (dot == std::wstring::npos || dot <= nameStart)
      dot = text.size();
   const std::wstring numbered = text.substr(0, dot) + L"_" + std::to_wstring(index + 1) + text.substr(dot);
   return LightweightString<wchar_t>(numbered.c_str());
}

LogHandler& LogHandler::instance()
{
   static LogHandler handler;
   return handler;
}

int LogHandler::handleTaskProgress(const NotifyMsg& message)
{
   if (Zb::Ptr<ProgressReportClient::ProgressSnapshot> snapshot = message.getData<ProgressReportClient::ProgressSnapshot>()) {
      // The conversion cuts off the fraction, so 0.5 prints 50 and 0.999 prints 99; 100 appears
      // only when the task is complete.
      printf("%d %%\n", int(snapshot->fraction * 100.0f));
      // Flushed each time, so a program reading the output through a pipe sees progress as it
      // happens.
      fflush(stdout);
   }
   return 0;
}

bool transcode()
{
   StartEnv& env = StartEnv::programEnv();
   // The format word is accepted for the command line's sake; the proxy renderer decides.
   (void)env.optionArg("-transcode");
   const LightweightString<wchar_t> in = env.optionArg("-in");
   const LightweightString<wchar_t> out = env.optionArg("-out");
   if (in.empty() || out.empty()) {
      env.helpMessage(true);
      // Should the help exit return, there is still nothing to read or nowhere to write.
      return finish(false);
   }

   const Zb::Ptr<iDiskDrive> drive = DiskManager::getDriveForTask("import", true);
   if (!drive)
      return finish(false);
   // The import takes the drive itself, but preparing it for media needs the MediaDrive with the
   // same id.
   const Zb::Ptr<MediaDrive> mediaDrive = DiskManager::getDriveWithUniqueId(drive->getID());
   if (!mediaDrive || !mediaDrive->prepareForMedia())
      return finish(false);

   const Zb::Ptr<ImportFileInfoRep> file(new ImportFileInfoRep(in, 0, Cookie(), 0, LightweightString<wchar_t>()));
   Importer::gatherMetadataForFile(file);

   const Zb::Ptr<iTaskLog> log(new TaskLog);
   const LoggerHandle handle(log);
   // The guard keeps the listener registered until transcode returns, so both the import and the
   // renders report progress.
   const Zb::Ptr<Zb::Guard> progressGuard = log->addListener(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(
         new MethodCallback<LogHandler, NotifyMsg, int>(&LogHandler::instance(), &LogHandler::handleTaskProgress)),
      iTaskLog::eProgressNotices);

   Importer importer(handle);
   importer.setDestination(drive);
   importer.start(file);
   // Any status other than success ends the run before rendering starts.
   if (importer.getStatus() != Importer::eSucceeded)
      return finish(false);

   bool allRendered = true;
   unsigned index = 0;
   for (EditPtr edit : importer.getEditsMade()) {
      Zb::FileWriterParams params;
      ProxyTask::getProxyParams(edit, params);
      // The index goes up for each edit, rendered or not, so a failed render leaves its number
      // unused rather than shifting later names.
      const bool rendered = ProxyTask::renderToFile(edit, params, transcodeOutputPath(out, index++), handle) == 1;
      LogBoth(rendered ? "Transcode - success\n" : "Transcode - failed\n");
      // One failure makes the whole result false, but the remaining edits are still rendered.
      allRendered = allRendered && rendered;
      edit.i_close();
   }
   return finish(allRendered);
}

bool transcodeFailed()
{
   // Reads false until a transcode has failed, and afterwards reflects the latest finished run.
   return lastTranscodeFailed;
}
