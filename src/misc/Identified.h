#pragma once

#include "misc/IdStamp.h"

// Base of shared records that carry an identity. Each new object gets a fresh stamp; a copy
// keeps the stamp of its original.
class Identified
{
public:
   Identified() : id_(IdStamp::make()) {}
   explicit Identified(const IdStamp& id) : id_(id) {}
   virtual ~Identified() = default;

   virtual IdStamp id() const { return id_; }
   virtual void id(const IdStamp& stamp) { id_ = stamp; }

private:
   IdStamp id_;
};
