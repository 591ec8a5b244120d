#pragma once

#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "outside/importexport/ExportVideo.h"
#include "outside/utility/Cookie.h"

#include <vector>

// Something whose items can be exported or relocated: a selection, a bin, an edit.
class IMPORTEXPORT_API iExportable : public iObject
{
public:
   ~iExportable() override;
   // The items, in order; read afresh at each call.
   virtual std::vector<AssetReference> getAssets() const = 0;
};

// The cookies of the references, in order.
IMPORTEXPORT_API std::vector<Cookie> asCookieVec(const std::vector<AssetReference>& references);
