#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

// A document (a file kept in a project) of the editing engine.
class EDITING_API Document : public iObject
{
public:
   explicit Document(const Cookie& cookie);
   ~Document() override;

   const Cookie& getCookie() const { return cookie_; }

private:
   Cookie cookie_;
};
