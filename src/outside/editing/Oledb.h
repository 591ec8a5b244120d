#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

#include <cstdint>
#include <vector>

// A table of a project's objects, one record per object, each a row of UTF-8 texts under
// named fields. The table is a JSON file, {"fields": [names], "records": [[texts]]}; a
// record shorter than the field list has empty texts in the fields it lacks. Not shared
// between threads.
class EDITING_API oledb
{
public:
   // Reads the table of path, at most maxRecords records of it. create: a missing file gives
   // an open, empty table (else the table is not open); a file that is not such a table never
   // opens.
   oledb(const LightweightString<wchar_t>& path, int32_t maxRecords, bool create);

   bool isOpen() const { return open_; }
   // The index of a field by name; -1 when the table has no such field.
   int32_t findField(const LightweightString<char>& name) const;
   size_t getNumRecords() const { return records_.size(); }
   // The text of one field of one record; empty for a field or record out of range.
   LightweightString<char> getField(size_t record, int32_t field) const;

   // Adds a field (its index; the index of the field when it exists already) and appends a
   // record of texts in field order.
   int32_t addField(const LightweightString<char>& name);
   void addRecord(const std::vector<LightweightString<char>>& texts);
   // Writes the table to its file, replacing it whole; false when it cannot be written.
   bool save() const;

private:
   LightweightString<wchar_t> path_;
   bool open_ = false;
   std::vector<LightweightString<char>> fields_;
   std::vector<std::vector<LightweightString<char>>> records_;
};
