/*
 * Writes edits as small line-based text files and reads the AAF kind back into new edits. Both
 * exporters' exportEdit go through writeExport with their own format line, extension and failure
 * counter. importFiles parses a file with readExport before it touches the edit under the target
 * cookie. The module object carries both exporters as components and is listed with the plug-in
 * manager from install to uninstall.
 */
#include "outside/importexport/EditExportResources.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditManager.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "outside/utility/FileData.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/StringConversion.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace {

const char kAAF[] = "AAF";
constexpr uint64_t kMaxImportBytes = 64 * 1024;

// Takes one failure off the count; true when this export is to fail.
bool takeFailure(std::atomic<unsigned>& failures)
{
   unsigned left = failures;
   // A failed exchange reloads left, so the loop ends either at 0 with nothing taken or holding
   // the count before this call's decrement. A count of 2 gives true twice, then false, even with
   // exports on several threads.
   while (left != 0 && !failures.compare_exchange_weak(left, left - 1)) {
   }
   return left != 0;
}

int writeExport(const char* format, const Cookie& cookie, const ZbExport::OptionsBase& options,
                const LightweightString<wchar_t>& extension, std::atomic<unsigned>& failures,
                std::vector<LightweightString<wchar_t>>& messages)
{
   // The edit is opened before the failure count is touched, so an export that ends with 2000 uses
   // up none of the failures asked for.
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit) {
      messages.push_back(L"Source not valid");
      return 2000;
   }
   // takeFailure stands first, so a failure is used up even when the extension or output name is
   // empty.
   if (takeFailure(failures) || extension.empty() || options.outputName_.empty())
      return 2001;
   // The name is last: it may hold anything but a line break.
   std::string name = toUTF8(edit->getName()).c_str();
   // readExport splits the file at line breaks and lets a later field replace an earlier one, so a
   // break kept in the name could start a false "video" or "length" line.
   std::erase_if(name, [](char c) { return c == '\n' || c == '\r'; });
   std::ostringstream text;
   // 17 significant digits bring a double back unchanged; the stream's default of 6 would write
   // 1234.5678 as 1234.57.
   text.precision(17);
   text << format << "\nedit " << cookie.asString().c_str() << "\nlength " << edit->getLength() << "\nvideo "
        << edit->getNumVideoTracks() << "\naudio " << edit->getNumAudioTracks() << "\nrate " << int(edit->getSourceFrameRate())
        << "\nname " << name << "\n";
   const LightweightString<wchar_t> path = joinPaths(options.outputFolder_, options.outputName_ + L"." + extension);
   const std::string written = text.str();
   return saveFile(path, written.data(), unsigned(written.size())) ? 1 : 2001;
}

// The shape an exported file gives; false for a file that is not one of ours.
struct ExportedEdit
{
   LightweightString<wchar_t> name;
   double length = 0;
   int32_t video = 0;
   int32_t audio = 0;
   Zb::FrameRate rate = Zb::eFrameRateNone;
};

// The whole value must be a number within low to high, both included: "12x" fails because strtod
// stops at the x, and "1e999" fails as infinite. out may be changed even when the result is false.
bool readNumber(const std::map<std::string, std::string>& fields, const char* key, double low, double high, double& out)
{
   const auto found = fields.find(key);
   if (found == fields.end() || found->second.empty())
      return false;
   char* end = nullptr;
   out = std::strtod(found->second.c_str(), &end);
   return end && *end == 0 && std::isfinite(out) && out >= low && out <= high;
}

bool readExport(const LightweightString<wchar_t>& path, ExportedEdit& out)
{
   // The size is checked before loading, so an oversized file is never read into memory; exactly
   // 65536 bytes still passes.
   if (OS()->fileMgr()->getFileSize(path) > kMaxImportBytes)
      return false;
   const Zb::Ptr<iMemHolder> bytes = loadFile(path);
   if (!bytes)
      return false;
   std::istringstream in(std::string(static_cast<const char*>(bytes->getBuffer()), bytes->getUsed()));
   std::string line;
   // The first line must match exactly, so a file from the XML exporter ("XML 3") is refused here.
   if (!std::getline(in, line) || line != kAAF)
      return false;
   std::map<std::string, std::string> fields;
   while (std::getline(in, line)) {
      // Only the first space separates key from value, so "name My cut" keeps "My cut" whole. A
      // line without a space is ignored.
      const size_t space = line.find(' ');
      if (space != std::string::npos)
         fields[line.substr(0, space)] = line.substr(space + 1);
   }
   double length = 0, video = 0, audio = 0, rate = 0;
   // The name is only tested for presence, since an edit without a name is written as "name " and
   // reads back as an empty text. out is filled after every check, so a refused file leaves it
   // unchanged.
   if (!readNumber(fields, "length", 0, 1e7, length) || !readNumber(fields, "video", 0, 64, video) ||
       !readNumber(fields, "audio", 0, 64, audio) || !readNumber(fields, "rate", 0, 1000, rate) || !fields.count("name"))
      return false;
   out.name = fromUTF8(fields["name"].c_str());
   out.length = length;
   out.video = int32_t(video);
   out.audio = int32_t(audio);
   out.rate = Zb::FrameRate(int(rate));
   return true;
}

} // namespace

iAAFResource::~iAAFResource() = default;
iXMLResource::~iXMLResource() = default;

AAFResource::AAFResource() : iAAFResource("AAFExporter", makeKind("AAFX"), eResourceType)
{
}

int AAFResource::exportEdit(const Cookie& edit, const ZbExport::AAFExportOptions& options,
                            std::vector<LightweightString<wchar_t>>& messages)
{
   return writeExport(kAAF, edit, options, L"aaf", failures_, messages);
}

int AAFResource::importFiles(const std::vector<Zb::Ptr<ImportFileInfoRep>>& files, const LoggerHandle& log,
                             std::vector<EditModifier>& made)
{
   // Null entries are skipped. The first failure ends the import, and the edits made from earlier
   // files stay in made.
   for (const Zb::Ptr<ImportFileInfoRep>& file : files) {
      if (!file)
         continue;
      ExportedEdit exported;
      // Parsing comes before the deletion below, so a file that cannot be read leaves the existing
      // edit in place.
      if (!readExport(file->getPath(), exported)) {
         log.write(LightweightString<wchar_t>(L"Not an AAF file : ") + file->getPath(), iTaskLog::eError);
         return 2002;
      }
      const Cookie cookie = file->getCookie().isNull() ? EditManager::newEditCookie() : file->getCookie();
      // An import into an existing log replaces it.
      if (EditManager::exists(cookie) && !EditManager::deleteEditFileAndBackups(cookie, "AAF", 0))
         return 2003;
      EditModifier edit = EditManager::makeNewEdit(cookie, exported.video, exported.audio, exported.length, exported.rate);
      if (!edit)
         return 2003;
      edit->setName(exported.name, false);
      made.push_back(EditModifier(edit.getEdit(), L"AAF import"));
   }
   return 1;
}

XMLResource::XMLResource() : iXMLResource("XMLExporter", makeKind("XMLX"), eResourceType)
{
}

int XMLResource::exportEdit(const Cookie& edit, const ZbExport::XMLExportOptions& options,
                            std::vector<LightweightString<wchar_t>>& messages)
{
   // Any flavour but 2 gets the "XML 3" line, yet one that is neither 2 nor 3 has an empty
   // extension, for which writeExport returns 2001 before writing.
   return writeExport(options.flavour_ == 2 ? "XML 2" : "XML 3", edit, options, getFileExtension(options.flavour_), failures_,
                      messages);
}

LightweightString<wchar_t> XMLResource::getFileExtension(int32_t flavour) const
{
   if (flavour == 2)
      return L"fcpxml";
   return flavour == 3 ? L"xml" : L"";
}

EditExportResources::EditExportResources()
   : ZbPluginBase(1, "", "Edit export resources"), aaf_(new AAFResource), xml_(new XMLResource)
{
   // aaf_ and xml_ point to the same objects as these components and give aaf() and xml() their
   // concrete types.
   components_.push_back(aaf_);
   components_.push_back(xml_);
   loaded_ = true;
}

EditExportResources::~EditExportResources()
{
   // Takes the module off the manager's list before its parts go. This also runs after an explicit
   // uninstall or without any install, so removeBuiltIn must accept a module that is not listed.
   uninstall();
}

void EditExportResources::install()
{
   ZbDeviceDriverManager::theDeviceDriverManager()->addBuiltIn(this);
}

void EditExportResources::uninstall()
{
   ZbDeviceDriverManager::theDeviceDriverManager()->removeBuiltIn(this);
}
