/*
 * Keeps the list of framing boxes, each with a name and a shown flag, behind one mutex. Callers
 * address a box by its position, so an index is meaningful only until setFramingBoxes replaces the
 * list.
 */
#include "outside/media/ZbOverlayResource.h"

#include "OS/LightweightString.h"
#include "outside/utility/Journal.h"

ZbOverlayResource::ZbOverlayResource()
   : boxes_{{"Action safe", false}, {"Title safe", false}, {"4:3", false}, {"1.85:1", false}, {"2.39:1", false}}
{
}

ZbOverlayResource* ZbOverlayResource::instance()
{
   static ZbOverlayResource* const overlay = new ZbOverlayResource;
   return overlay;
}

unsigned ZbOverlayResource::getNumFramingBoxes() const
{
   std::lock_guard<std::mutex> hold(lock_);
   return unsigned(boxes_.size());
}

LightweightString<char> ZbOverlayResource::getFramingBoxName(unsigned index) const
{
   std::lock_guard<std::mutex> hold(lock_);
   return index < boxes_.size() ? LightweightString<char>(boxes_[index].name.c_str()) : LightweightString<char>();
}

bool ZbOverlayResource::getFramingBoxDisplayed(unsigned index) const
{
   std::lock_guard<std::mutex> hold(lock_);
   return index < boxes_.size() && boxes_[index].displayed;
}

void ZbOverlayResource::setFramingBoxDisplayed(unsigned index, bool displayed)
{
   // Recorded before the range check, so a call with an index that has no box still appears in the
   // journal.
   Journal::record("ZbOverlayResource::setFramingBoxDisplayed", {std::to_string(index), displayed ? "true" : "false"});
   std::lock_guard<std::mutex> hold(lock_);
   if (index < boxes_.size())
      boxes_[index].displayed = displayed;
}

void ZbOverlayResource::setFramingBoxes(const std::vector<std::string>& names)
{
   std::lock_guard<std::mutex> hold(lock_);
   boxes_.clear();
   for (const std::string& name : names)
      boxes_.push_back(Box{name, false});
}
