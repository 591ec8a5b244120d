#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

#include <cstdint>
#include <vector>

// The project database: its version is kept with each project.
namespace projdb {

// The low 16 bits are the database format, the high 16 bits its revision. 0 is no version
// (a project of the old kind has none).
class EDITING_API Version
{
public:
   Version() = default;
   explicit Version(uint32_t value) : value_(value) {}
   Version(uint16_t format, uint16_t revision) : value_(uint32_t(revision) << 16 | format) {}

   uint32_t value() const { return value_; }
   uint16_t format() const { return uint16_t(value_ & 0xFFFF); }
   uint16_t revision() const { return uint16_t(value_ >> 16); }
   bool valid() const { return value_ != 0; }
   // "format.revision", or "0" without a version.
   LightweightString<char> asString() const;

   bool operator==(const Version& other) const { return value_ == other.value_; }

private:
   uint32_t value_ = 0;
};

// The version this engine writes.
EDITING_API Version getCurrentVersion();
// The version of a project of the current space; no version when it has none.
EDITING_API Version getVersion(const Cookie& project);

// The records of the current project's database that match: the cookies of its edits,
// by cookie. The arguments choose what to search for; every record matches here.
EDITING_API std::vector<Cookie> search(int scope, int what);

} // namespace projdb
