#pragma once

#include "OS/ZbExport.h"
#include "outside/editing/LogType.h"
#include "outside/utility/Cookie.h"

#include <cstdint>

// What the project records of one edit of the current project, read from its file: its log
// type and flags. An edit that cannot be opened gives log type eLogNone and no flags.
class EDITING_API EditInfo
{
public:
   // Bits of the flags word.
   enum : uint32_t
   {
      eHidden = 0x8,        // not shown in the project's bins
      eTemporary = 0x10000, // not yet taken into the project
      eImage = 0x20000      // a clip of a still picture
   };

   explicit EditInfo(const Cookie& cookie);

   bool isValid() const { return valid_; }
   eLogType getLogType() const { return logType_; }
   uint32_t getFlags() const { return flags_; }

private:
   bool valid_ = false;
   eLogType logType_ = eLogNone;
   uint32_t flags_ = 0;
};
