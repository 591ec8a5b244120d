/*
 * Keeps a menu's entries in a vector behind 16-bit indices, answering lookups that fail with
 * kNoItem or an empty entry rather than an error.
 */
#include "outside/toolkit/MenuData.h"

MenuData::Change::~Change() = default;

MenuItem MenuData::getItem(unsigned short index) const
{
   return index < items_.size() ? items_[index] : MenuItem();
}

// Once 65535 entries are held, further ones are dropped silently. The highest index is thus 65534,
// and size() still fits its 16 bits.
void MenuData::add(const MenuItem& item)
{
   if (items_.size() < kNoItem) // the last index is kept for "none"
      items_.push_back(item);
}

void MenuData::remove(unsigned short index)
{
   if (index < items_.size())
      items_.erase(items_.begin() + index);
}

unsigned short MenuData::findItem(const LightweightString<wchar_t>& name) const
{
   for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].getText().getString() == name)
         return static_cast<unsigned short>(i);
   return kNoItem;
}

unsigned short MenuData::findItemById(const LightweightString<char>& id) const
{
   for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].getId() == id)
         return static_cast<unsigned short>(i);
   return kNoItem;
}
