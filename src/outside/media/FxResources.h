#pragma once

#include "OS/ZbExport.h"

namespace Zb {
namespace FxResources {

// The effects resources. Journal stand-in.
class MEDIA_API Manager
{
public:
   // Recorded as "Zb::FxResources::Manager::startup" with "true" or "false".
   static void startup(bool flag);
};

} // namespace FxResources
} // namespace Zb
