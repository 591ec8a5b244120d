#pragma once

#include "OS/LightweightString.h"
#include "OS/XY.h"
#include "OS/iObject.h"
#include "outside/toolkit/MenuData.h"

#include <vector>

// What a table widget shows and edits: the table asks its adaptor for each cell's text,
// kind and choices, and hands edited text back. Cells are (column, row), both from 0.
class iTableAdaptor : public iObject
{
public:
   ~iTableAdaptor() override = default;

   virtual LightweightString<wchar_t> getFieldText(const XY<int>& cell) const = 0;
   // The number of rows.
   virtual unsigned getSize() const = 0;
   // A character naming the cell's kind of value (the adaptor's own convention).
   virtual char getFieldType(const XY<int>& cell) const = 0;
   virtual bool isReadOnly(const XY<int>& cell) const = 0;
   // Appends the values the cell may take, for cells that offer a choice.
   virtual void getFieldChoices(const XY<int>& cell, std::vector<MenuItem>& choices) const = 0;
   // Stores edited text; false when the adaptor refuses it.
   virtual bool storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell) = 0;
};
