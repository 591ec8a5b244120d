#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "ZbResourcesBase/ZbPluginBase.h"
#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "outside/editing/EditModifier.h"
#include "outside/importexport/ImportFileInfoRep.h"
#include "outside/importexport/MaterialExportOptions.h"
#include "outside/utility/LoggerHandle.h"
#include "outside/utility/Cookie.h"

#include <atomic>
#include <vector>

// The editor's exporters of edits as interchange files, found as plug-in resources: the AAF
// exporter (resource type 16) and the XML exporter (resource type 25).
class IMPORTEXPORT_API iAAFResource : public ZbResourceTypeBase
{
public:
   enum : uint32_t
   {
      eResourceType = 16
   };
   using ZbResourceTypeBase::ZbResourceTypeBase;
   ~iAAFResource() override;

   // Writes the edit to options' output folder under its output name and ".aaf"; the
   // result code (1 success) with any messages in messages.
   virtual int exportEdit(const Cookie& edit, const ZbExport::AAFExportOptions& options,
                          std::vector<LightweightString<wchar_t>>& messages) = 0;
   // Makes an edit of each file, under the file's cookie (a new one when null); made gets a
   // modifier of every edit made. The result code: 1 when every file became an edit.
   virtual int importFiles(const std::vector<Zb::Ptr<ImportFileInfoRep>>& files, const LoggerHandle& log,
                           std::vector<EditModifier>& made) = 0;
};

class IMPORTEXPORT_API iXMLResource : public ZbResourceTypeBase
{
public:
   enum : uint32_t
   {
      eResourceType = 25
   };
   using ZbResourceTypeBase::ZbResourceTypeBase;
   ~iXMLResource() override;

   // Writes the edit in options' flavour to the output folder under its output name, "."
   // and getFileExtension(flavour).
   virtual int exportEdit(const Cookie& edit, const ZbExport::XMLExportOptions& options,
                          std::vector<LightweightString<wchar_t>>& messages) = 0;
   // The extension (without point) of files of a flavour; empty for a flavour not written.
   virtual LightweightString<wchar_t> getFileExtension(int32_t flavour) const = 0;
};

// Stand-ins: each writes a small text file naming the format, the edit, its name and shape
// (length, tracks, rate). Result 1; 2000 for an edit that cannot be opened; 2001 for a file
// that cannot be written or a failure asked for by failNextExports. The AAF stand-in reads
// such files back: an edit of that name and shape replaces any edit of the target cookie;
// 2002 for a file that is not one of its own (or over 64 KiB), 2003 when no edit could be
// made; files after a failure are not read.
class IMPORTEXPORT_API AAFResource : public iAAFResource
{
public:
   AAFResource();
   int exportEdit(const Cookie& edit, const ZbExport::AAFExportOptions& options,
                  std::vector<LightweightString<wchar_t>>& messages) override;
   int importFiles(const std::vector<Zb::Ptr<ImportFileInfoRep>>& files, const LoggerHandle& log,
                   std::vector<EditModifier>& made) override;
   void failNextExports(unsigned count) { failures_ = count; }

private:
   std::atomic<unsigned> failures_{0};
};

// Flavour 2 is written as "fcpxml", flavour 3 as "xml".
class IMPORTEXPORT_API XMLResource : public iXMLResource
{
public:
   XMLResource();
   int exportEdit(const Cookie& edit, const ZbExport::XMLExportOptions& options,
                  std::vector<LightweightString<wchar_t>>& messages) override;
   LightweightString<wchar_t> getFileExtension(int32_t flavour) const override;
   void failNextExports(unsigned count) { failures_ = count; }

private:
   std::atomic<unsigned> failures_{0};
};

// The editor's built-in module object carrying the two exporters; install() lists it with
// the plug-in manager (ZbDeviceDriverManager::addBuiltIn) until uninstall().
class IMPORTEXPORT_API EditExportResources : public ZbPluginBase
{
public:
   EditExportResources();
   ~EditExportResources() override;

   void install();
   void uninstall();

   AAFResource& aaf() { return *aaf_; }
   XMLResource& xml() { return *xml_; }

private:
   AAFResource* aaf_;
   XMLResource* xml_;
};
