#include "zbd/Sarn/system/scan/ScanJobs.h"

#include "misc/ResourceStrings.h"
#include "zbd/Sarn/assets/SarnClip.h"
#include "zbd/Sarn/assets/SarnDocument.h"

LightweightString<wchar_t> getDisplayString(ScanJobBase::eType type)
{
   switch (type) {
   case ScanJobBase::eQuick:
      return resourceStrW(13743);
   case ScanJobBase::eNormal:
      return resourceStrW(10009);
   case ScanJobBase::eFull:
      return resourceStrW(13744);
   }
   return LightweightString<wchar_t>();
}

ScanAssetJob::ScanAssetJob(const Zb::Ptr<ZbSarn::Clip>& clip, eType type) : ScanJobBase(type), asset_(clip)
{
}

ScanAssetJob::ScanAssetJob(const Zb::Ptr<ZbSarn::Document>& document, eType type) : ScanJobBase(type), asset_(document)
{
}

LightweightString<wchar_t> ScanAssetJob::getDescription() const
{
   return resourceStrW(13742) + L" : " + (asset_ ? asset_->getName() : LightweightString<wchar_t>());
}

Zb::Ptr<iServerJob> ScanAssetJob::build(const Zb::Ptr<JSON::Element>&)
{
   return Zb::Ptr<iServerJob>();
}

Zb::Ptr<iServerJob> ScanMediaSpaceJob::build(const Zb::Ptr<JSON::Element>&)
{
   return Zb::Ptr<iServerJob>();
}
