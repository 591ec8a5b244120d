#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/editing/Edit.h"
#include "outside/utility/Cookie.h"

#include <cstddef>
#include <cstdint>

// A handle on one event of a channel's cel; invalid past the last event or without an edit.
class EDITING_API ce_handle
{
public:
   ce_handle() = default;
   ce_handle(const Zb::Ptr<Edit>& edit, int32_t channel, size_t index);

   bool valid() const;
   // The source material of the event; the invalid cookie for an invalid handle.
   Cookie get_strip_cookie() const;
   // Where in the source the event starts; unset for an invalid handle.
   double get_strip_time(double unset) const;
   void set_strip_time(double time);
   // Makes the event show other material (the event keeps its place and strip time).
   void set_strip_cookie(const Cookie& strip);
   // The next event (direction 1) or the one before (any other); invalid past either end.
   ce_handle get_next_ceh(int direction) const;

private:
   Zb::Ptr<Edit> edit_;
   int32_t channel_ = 0;
   size_t index_ = 0;
};

// The events of one channel of an edit, in order.
class EDITING_API Cel
{
public:
   Cel() = default;
   Cel(const Zb::Ptr<Edit>& edit, int32_t channel) : edit_(edit), channel_(channel) {}

   ce_handle get_start_ceh() const { return ce_handle(edit_, channel_, 0); }

private:
   Zb::Ptr<Edit> edit_;
   int32_t channel_ = 0;
};
