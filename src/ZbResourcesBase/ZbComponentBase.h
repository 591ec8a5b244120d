#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

#include <cstdint>

// Base of every component a plug-in module lists. The kind is a four-character code (first
// character in the least significant byte); the id is given by the plug-in framework when
// the component is made and is unique within the process.
class ZbComponentBase
{
public:
   // Belongs to the plug-in framework (the plugins library), which gives the id.
   PLUGINS_API ZbComponentBase(const LightweightString<char>& name, uint32_t kind);
   virtual ~ZbComponentBase() = default;

   // The kind of a four-character code: "SRMR" gives 'S' | 'R' << 8 | 'M' << 16 | 'R' << 24.
   static constexpr uint32_t makeKind(const char (&code)[5])
   {
      return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
             uint32_t(uint8_t(code[3])) << 24;
   }

   virtual bool debug() const { return true; }
   // Same kind and same name, whatever the ids.
   virtual bool operator==(const ZbComponentBase& other) const { return kind_ == other.kind_ && name_ == other.name_; }

   uint32_t getKind() const { return kind_; }
   const LightweightString<char>& getName() const { return name_; }
   unsigned getID() const { return id_; }

private:
   uint32_t kind_;
   LightweightString<char> name_;
   unsigned id_;
};

// Marks components that several modules may share.
class ZbComponentBaseSharedResourceTag
{
public:
   virtual ~ZbComponentBaseSharedResourceTag() = default;
};
