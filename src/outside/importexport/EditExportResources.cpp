#include "outside/importexport/EditExportResources.h"

#include "outside/editing/Edit.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "outside/utility/FileData.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/StringConversion.h"

#include <string>

namespace {

// Takes one failure off the count; true when this export is to fail.
bool takeFailure(std::atomic<unsigned>& failures)
{
   unsigned left = failures;
   while (left != 0 && !failures.compare_exchange_weak(left, left - 1)) {
   }
   return left != 0;
}

int writeExport(const char* format, const Cookie& cookie, const ZbExport::OptionsBase& options,
                const LightweightString<wchar_t>& extension, std::atomic<unsigned>& failures,
                std::vector<LightweightString<wchar_t>>& messages)
{
   EditPtr edit;
   edit.i_open(cookie, eOpenNormal);
   if (!edit) {
      messages.push_back(L"Source not valid");
      return 2000;
   }
   if (takeFailure(failures) || extension.empty() || options.outputName_.empty())
      return 2001;
   const std::string text =
      std::string(format) + "\nedit " + cookie.asString().c_str() + "\nname " + toUTF8(edit->getName()).c_str() + "\n";
   const LightweightString<wchar_t> path = joinPaths(options.outputFolder_, options.outputName_ + L"." + extension);
   return saveFile(path, text.data(), unsigned(text.size())) ? 1 : 2001;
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
   return writeExport("AAF", edit, options, L"aaf", failures_, messages);
}

XMLResource::XMLResource() : iXMLResource("XMLExporter", makeKind("XMLX"), eResourceType)
{
}

int XMLResource::exportEdit(const Cookie& edit, const ZbExport::XMLExportOptions& options,
                            std::vector<LightweightString<wchar_t>>& messages)
{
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
   components_.push_back(aaf_);
   components_.push_back(xml_);
   loaded_ = true;
}

EditExportResources::~EditExportResources()
{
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
