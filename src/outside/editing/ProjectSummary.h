#pragma once

#include "OS/LightweightString.h"
#include "OS/iObject.h"
#include "outside/editing/LogAttribute.h"
#include "Zb/LightweightVector.h"
#include "outside/utility/AttribValuePair.h"
#include "outside/utility/Cookie.h"

#include <cstdint>
#include <vector>

namespace Zb {

// Attribute-value pairs that a copy does not share: copying makes a list of its own.
class OwnedAttribValuePairs : public LightweightVector<AttribValuePair>
{
public:
   OwnedAttribValuePairs() = default;
   OwnedAttribValuePairs(const OwnedAttribValuePairs& other) : LightweightVector<AttribValuePair>() { **this = *other; }
   OwnedAttribValuePairs& operator=(const OwnedAttribValuePairs& other)
   {
      if (this != &other)
         **this = *other;
      return *this;
   }
   // Moving takes the other's list without copying it; the other is left with a list of its
   // own (an empty one, or this one's former list).
   OwnedAttribValuePairs(OwnedAttribValuePairs&& other) : LightweightVector<AttribValuePair>() { swap(other); }
   OwnedAttribValuePairs& operator=(OwnedAttribValuePairs&& other) noexcept
   {
      swap(other);
      return *this;
   }
   ~OwnedAttribValuePairs() override = default;
};

// What the engine's project list knows of one project, without opening it. Counted so
// that it can travel as a notification's payload; copies are independent.
class ProjectSummary : public iObject
{
public:
   explicit ProjectSummary(const Cookie& cookie = Cookie()) : cookie_(cookie) {}
   ProjectSummary(const ProjectSummary&) = default;
   ProjectSummary(ProjectSummary&&) = default;
   ProjectSummary& operator=(const ProjectSummary&) = default;
   ProjectSummary& operator=(ProjectSummary&&) = default;
   ~ProjectSummary() override = default;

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
   // Further named values of the project ("CustomMetadataTemplate": the custom metadata
   // template of a remote project space). Each copy has its own list.
   OwnedAttribValuePairs attributes_;

   bool isValid() const { return !cookie_.isNull() && cookie_.kind() != Cookie::eInvalid; }
};

} // namespace Zb
