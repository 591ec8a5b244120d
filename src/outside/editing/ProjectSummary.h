#pragma once

#include "OS/LightweightString.h"
#include "OS/iObject.h"
#include "outside/editing/LogAttribute.h"
#include "outside/utility/Cookie.h"

#include <cstdint>
#include <vector>

namespace Zb {

// What the engine's project list knows of one project, without opening it. Counted so
// that it can travel as a notification's payload; copies are independent.
class ProjectSummary : public iObject
{
public:
   explicit ProjectSummary(const Cookie& cookie = Cookie()) : cookie_(cookie) {}

   Cookie cookie_;
   LightweightString<wchar_t> name_;
   LightweightString<wchar_t> description_;
   // Last opened, and made: 100-nanosecond units since 1970 (the file manager's timeNow).
   int64_t lastUsed_ = 0;
   int64_t created_ = 0;
   LightweightString<wchar_t> note_;
   // The project's folder cannot be read (its space is offline, or it is locked).
   bool unavailable_ = false;
   bool readOnly_ = false;
   bool public_ = false;
   LightweightString<wchar_t> ownerName_;
   std::vector<LightweightString<wchar_t>> members_;
   std::vector<LightweightString<wchar_t>> editors_;
   // Who may see and who may change the project: 0 the owner, 1 everyone of the space.
   int32_t viewScope_ = 0;
   int32_t editScope_ = 0;
   std::vector<LogAttribute> assetMetadata_;
   std::vector<LogAttribute> markerMetadata_;

   bool isValid() const { return !cookie_.isNull() && cookie_.kind() != 'I'; }
};

} // namespace Zb
