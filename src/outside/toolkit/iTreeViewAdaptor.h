#pragma once

#include "OS/LightweightString.h"
#include "OS/NormalisedRGB.h"
#include "misc/UIString.h"

#include <vector>

// The data source of a tree view that asks for its rows: the rows under a row, by the row's
// id (the empty id is the top level). User-interface thread.
class iTreeViewAdaptor
{
public:
   // Row flags: kOpenable marks a row that can be opened (its children come from
   // getChildItems when it opens); kMarkedUp a row whose text carries colour and paragraph tags.
   enum eItemFlags : unsigned
   {
      kOpenable = 0x01,
      kMarkedUp = 0x80
   };

   struct Item
   {
      Item() = default;
      Item(const UIString& t, const NormalisedRGB& c, const LightweightString<wchar_t>& i, unsigned f)
         : text(t), colour(c), id(i), flags(f)
      {
      }
      UIString text;
      NormalisedRGB colour;
      LightweightString<wchar_t> id;
      unsigned flags = 0;
   };

   virtual ~iTreeViewAdaptor() = default;
   virtual std::vector<Item> getChildItems(const LightweightString<wchar_t>& id) const = 0;
   // What a drag of a row carries.
   virtual int getDragType() const { return 12; }
};
