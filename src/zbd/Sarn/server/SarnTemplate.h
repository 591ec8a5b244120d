#pragma once

#include "OS/LightweightString.h"
#include "outside/editing/LogAttribute.h"

#include <vector>

namespace ZbSarn {

// A codec a project of a configuration may use.
struct AllowedFormat
{
   LightweightString<char> wrapper_;
   LightweightString<char> name_;
};

// A custom-metadata configuration: its fields for assets and for log entries, its codecs,
// and whether the signed-in user may use it (enabled, and public or listing the user).
struct Template
{
   std::vector<LogAttribute> assetFields_;
   std::vector<LogAttribute> logFields_;
   std::vector<AllowedFormat> codecs_;
   bool available_ = false;
};

} // namespace ZbSarn
