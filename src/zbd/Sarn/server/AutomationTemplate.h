#pragma once

#include "OS/LightweightString.h"
#include "OS/UUID.h"

#include <cstdint>

namespace ZbSarn {

// A server-side job a client may start on items of the kinds of its triggers.
struct AutomationTemplate
{
   LightweightString<wchar_t> name_;
   LightweightString<wchar_t> notes_;
   Zb::UUID id_;
   uint32_t triggers_ = 0;
};

// A custom-metadata configuration (its fields come with the configurations' own code).
struct Template
{
   bool available_ = false;
};

} // namespace ZbSarn
