#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/ValServerBase.h"
#include "Zb/ZbException.h"
#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "misc/UIString.h"
#include "outside/utility/LoggerHandle.h"

#include <cstdint>

// The export framework: export formats, their factories (plug-in components) and the
// exporters they make with their options.
namespace ZbExport {

// The options of one export; each exporter's own options derive from it.
class IMPORTEXPORT_API OptionsBase : public iObject
{
public:
   ~OptionsBase() override;

   // Where the export reports its lines and progress.
   LoggerHandle progressLogger_;
   // Folder and name (without extension) of the file written; empty: the exporter chooses.
   LightweightString<wchar_t> outputFolder_;
   LightweightString<wchar_t> outputName_;
   LightweightString<char> formatID_;
};

// One export in one format, with its options (never null).
class IMPORTEXPORT_API ExporterBase : public iObject
{
public:
   ExporterBase(const LightweightString<char>& formatID, const Zb::Ptr<OptionsBase>& options);
   ~ExporterBase() override;

   const LightweightString<char>& getFormatID() const { return formatID_; }
   const Zb::Ptr<OptionsBase>& getOptions() const { return options_; }

private:
   LightweightString<char> formatID_;
   Zb::Ptr<OptionsBase> options_;
};

// An export format as the user picks it: its display name, identifier and group.
class IMPORTEXPORT_API FormatDescription
{
public:
   FormatDescription(const UIString& displayName, const LightweightString<char>& formatID, int32_t group)
      : displayName_(displayName), formatID_(formatID), group_(group)
   {
   }

   const UIString& getDisplayName() const { return displayName_; }
   const LightweightString<char>& getFormatID() const { return formatID_; }
   int32_t getGroup() const { return group_; }

private:
   UIString displayName_;
   LightweightString<char> formatID_;
   int32_t group_;
};

// A plug-in component that makes exporters of one format; named by the format's id.
class IMPORTEXPORT_API ExporterFactoryBase : public ZbResourceTypeBase, public Notifier
{
public:
   enum : uint32_t
   {
      eResourceType = 22
   };

   explicit ExporterFactoryBase(const FormatDescription& format);
   ~ExporterFactoryBase() override;

   // Null when the options are of another format's kind.
   virtual Zb::Ptr<ExporterBase> createExporter(const Zb::Ptr<OptionsBase>& options) = 0;
   virtual const FormatDescription& getFormatDescription() const { return format_; }
   // Whether the format is offered at all, and whether it can be used now.
   virtual bool isEnabled() { return true; }
   virtual bool isAvailable() { return true; }
   // Tells callback when isAvailable may have changed.
   virtual Zb::Ptr<Zb::Guard> registerForAvailabilityChangeNotification(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);

private:
   FormatDescription format_;
};

// The factory of exporters of class T, whose options are always T::Options: given options of
// that kind are copied into the new exporter's, options of any other kind give null.
template <class T>
class ExporterFactory : public ExporterFactoryBase
{
public:
   using ExporterFactoryBase::ExporterFactoryBase;

   Zb::Ptr<ExporterBase> createExporter(const Zb::Ptr<OptionsBase>& options) override
   {
      Zb::Ptr<T> exporter(new T);
      if (!options)
         return Zb::Ptr<ExporterBase>(exporter);
      const auto* given = dynamic_cast<const typename T::Options*>(options.get());
      if (!given)
         return Zb::Ptr<ExporterBase>();
      auto* own = dynamic_cast<typename T::Options*>(exporter->ExporterBase::getOptions().get());
      if (!own)
         throw Zb::Exception::RuntimeError("exporter options of the wrong kind", __FILE__, __LINE__);
      *own = *given;
      return Zb::Ptr<ExporterBase>(exporter);
   }
};

} // namespace ZbExport
