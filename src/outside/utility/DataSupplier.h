#pragma once

#include "OS/XY.h"

// Gives and takes the value behind one table cell, for an editor that edits a whole value
// of type T in place of the cell's text. Cells are (column, row).
template <class T>
class DataSupplier
{
public:
   virtual ~DataSupplier() = default;
   virtual T getData(const XY<int>& cell) const = 0;
   virtual void setData(const XY<int>& cell, const T& value) = 0;
};
