#pragma once

#include "OS/LightweightString.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "zbd/Sarn/system/ServerJobQueue.h"

namespace ZbSarn {
class Asset;
class Clip;
class Document;
} // namespace ZbSarn

// What scan jobs have in common: the kind of scan.
class ScanJobBase : public iServerJob
{
public:
   enum eType
   {
      eQuick = 0,
      eNormal = 1,
      eFull = 2
   };

   explicit ScanJobBase(eType type) : type_(type) {}
   eType getType() const { return type_; }

private:
   eType type_;
};

// The display text of a scan type: 0 resource 13743, 1 10009, 2 13744; empty otherwise.
LightweightString<wchar_t> getDisplayString(ScanJobBase::eType type);

// A scan of one server clip or document; makes no request when made.
class ScanAssetJob : public ScanJobBase
{
public:
   ScanAssetJob(const Zb::Ptr<ZbSarn::Clip>& clip, eType type);
   ScanAssetJob(const Zb::Ptr<ZbSarn::Document>& document, eType type);

   // Resource 13742, " : " and the asset's name.
   LightweightString<wchar_t> getDescription() const override;
   const Zb::Ptr<ZbSarn::Asset>& getAsset() const { return asset_; }

   static Zb::Ptr<iServerJob> build(const Zb::Ptr<JSON::Element>& saved);

private:
   Zb::Ptr<ZbSarn::Asset> asset_;
};

// A scan of one media-space folder; makes no request when made.
class ScanMediaSpaceJob : public ScanJobBase
{
public:
   ScanMediaSpaceJob(const MediaSpaceFolder& folder, eType type) : ScanJobBase(type), folder_(folder) {}
   const MediaSpaceFolder& getFolder() const { return folder_; }

   static Zb::Ptr<iServerJob> build(const Zb::Ptr<JSON::Element>& saved);

private:
   MediaSpaceFolder folder_;
};
