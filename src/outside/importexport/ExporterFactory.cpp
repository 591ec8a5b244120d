/*
 * Supplies the export framework's base constructors, destructors and availability listening.
 */
#include "outside/importexport/ExporterFactory.h"

#include "Zb/NotifyMsg.h"

namespace ZbExport {

OptionsBase::~OptionsBase() = default;

// Null options become a plain OptionsBase, so getOptions is never null. An exporter with its own
// Options type must pass one here, or ExporterFactory's cast fails and createExporter throws.
ExporterBase::ExporterBase(const LightweightString<char>& formatID, const Zb::Ptr<OptionsBase>& options)
   : formatID_(formatID), options_(options ? options : Zb::Ptr<OptionsBase>(new OptionsBase))
{
}

ExporterBase::~ExporterBase() = default;

ExporterFactoryBase::ExporterFactoryBase(const FormatDescription& format)
   : ZbResourceTypeBase(format.getFormatID(), makeKind("EXPF"), eResourceType), format_(format)
{
}

ExporterFactoryBase::~ExporterFactoryBase() = default;

Zb::Ptr<Zb::Guard>
ExporterFactoryBase::registerForAvailabilityChangeNotification(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
{
   return addListener(callback, NotifyMsgTypeDictionary::instance().generalType());
}

} // namespace ZbExport
