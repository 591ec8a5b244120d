/*
 * Renders an edit by writing one line of text, its cookie and range, to each output file. All the
 * work happens in the ExportVideo constructor; the result and file list are read afterwards. Paths
 * come from generateOutputFilename, and settings shared by the process, filled by setNextRenders,
 * can force the outcome of coming renders.
 */
#include "outside/importexport/ExportVideo.h"

#include "outside/editing/Edit.h"
#include "outside/utility/FileData.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <mutex>
#include <string>

namespace {

struct Forced
{
   std::mutex lock;
   unsigned count = 0;
   int result = 1;
   bool writes = true;
};

Forced& forced()
{
   // Never deleted, so the lock stays valid for renders during static destruction.
   static Forced* const instance = new Forced;
   return *instance;
}

bool isOPAtom(const ZbExport::MaterialExportOptions& options)
{
   return options.formatID_ == "MXF OP-Atom";
}

} // namespace

LightweightString<wchar_t> generateOutputFilename(const AssetReference& reference, const ZbExport::MaterialExportOptions& options,
                                                  bool withExtension)
{
   LightweightString<wchar_t> name = options.outputName_;
   if (name.empty()) {
      EditPtr edit;
      edit.i_open(reference.cookie, eOpenNormal);
      name = edit ? edit->getName() : LightweightString<wchar_t>();
   }
   LightweightString<wchar_t> folder = options.outputFolder_;
   // An empty folder stays empty; adding "/" would turn a relative name into a path at the root.
   if (!folder.empty() && !folder.endsWith(L"/"))
      folder += L"/";
   const LightweightString<wchar_t> extension =
      withExtension ? LightweightString<wchar_t>(isOPAtom(options) ? L".mxf" : L".mov") : LightweightString<wchar_t>();
   LightweightString<wchar_t> path;
   if (!name.empty())
      path = Zb::FilespecUtils::makeValidFilespecNTFS(folder, name, extension, false, L'_');
   return path.empty() ? folder + reference.cookie.asWString() + extension : path;
}

ExportVideo::ExportVideo(const AssetReference& reference, const ZbExport::MaterialExportOptions& options)
{
   bool writes = true;
   {
      // The forced outcome is copied out under the lock, which is released before any file is
      // written. A render counts here even if its edit then fails to open.
      Forced& f = forced();
      std::lock_guard<std::mutex> hold(f.lock);
      if (f.count != 0) {
         --f.count;
         result_ = f.result;
         writes = f.writes;
      }
   }
   EditPtr edit;
   edit.i_open(reference.cookie, eOpenNormal);
   if (!edit) {
      result_ = 2000;
      return;
   }
   if (!writes)
      return;
   const LightweightString<wchar_t> picture = generateOutputFilename(reference, options, true);
   std::vector<LightweightString<wchar_t>> paths;
   if (isOPAtom(options)) {
      const LightweightString<wchar_t> base = generateOutputFilename(reference, options, false);
      paths.push_back(base + L".a1.mxf");
      paths.push_back(base + L".a2.mxf");
   }
   paths.push_back(picture);
   for (const LightweightString<wchar_t>& path : paths) {
      const std::string text = "render " + std::string(reference.cookie.asString().c_str()) + " " +
                               std::to_string(reference.range.start) + " " + std::to_string(reference.range.end) + "\n";
      // A failed write replaces a forced result with 2001 and stops; files_ keeps those already
      // written, such as only the ".a1.mxf" when the second file fails.
      if (!saveFile(path, text.data(), unsigned(text.size()))) {
         result_ = 2001;
         return;
      }
      files_.push_back(path);
   }
   // A forced non-zero result survives successful writes; 0 becomes 1.
   if (result_ == 0)
      result_ = 1;
}

void ExportVideo::setNextRenders(unsigned count, int result, bool writes)
{
   Forced& f = forced();
   std::lock_guard<std::mutex> hold(f.lock);
   // Replaces what was left of an earlier call instead of adding to it.
   f.count = count;
   f.result = result;
   f.writes = writes;
}

void RecentFileList::remove(const LightweightString<wchar_t>& path)
{
   Journal::record("RecentFileList::remove", {toUTF8(path).c_str()});
}
