#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

#include <cstdint>
#include <string>

// The identity of a shared record, unique within the process for every stamp made with
// make(). A default-made stamp is the null stamp, equal only to other null stamps.
class UTILITY_API IdStamp
{
public:
   IdStamp() = default;

   // A stamp no other call of the process has given.
   static IdStamp make();

   bool isNull() const { return serial_ == 0; }
   bool operator==(const IdStamp& other) const { return serial_ == other.serial_; }
   bool operator!=(const IdStamp& other) const { return serial_ != other.serial_; }
   bool operator<(const IdStamp& other) const { return serial_ < other.serial_; }

   // The text form (the serial in decimal): equal stamps give equal texts.
   LightweightString<char> asString() const { return LightweightString<char>(std::to_string(serial_).c_str()); }

private:
   explicit IdStamp(uint64_t serial) : serial_(serial) {}

   uint64_t serial_ = 0;
};
