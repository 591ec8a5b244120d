#pragma once

#include <cstdint>

namespace Zb {

// A 16-byte universally unique identifier, in network byte order.
struct UUID
{
   uint8_t bytes[16] = {};

   bool operator==(const UUID&) const = default;
};

} // namespace Zb
