#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

#include <mutex>
#include <string>
#include <vector>

// The overlay drawn over the viewers: its framing boxes (safe-area and aspect guides), each
// shown or hidden. Functional stand-in, safe from any thread.
class MEDIA_API ZbOverlayResource
{
public:
   static ZbOverlayResource* instance();

   unsigned getNumFramingBoxes() const;
   // Empty for an index without box.
   LightweightString<char> getFramingBoxName(unsigned index) const;
   bool getFramingBoxDisplayed(unsigned index) const;
   // Shows or hides a box (recorded "ZbOverlayResource::setFramingBoxDisplayed" with index
   // and state); nothing for an index without box.
   void setFramingBoxDisplayed(unsigned index, bool displayed);
   // Replaces the boxes, all hidden (not recorded).
   void setFramingBoxes(const std::vector<std::string>& names);

private:
   ZbOverlayResource();

   struct Box
   {
      std::string name;
      bool displayed = false;
   };
   mutable std::mutex lock_;
   std::vector<Box> boxes_;
};
