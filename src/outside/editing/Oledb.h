#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

#include <cstdint>
#include <vector>

// One field of a record description: its name and field type (97: text). A description is
// a list of these ended by an entry with an empty name and type 0.
struct DBFieldDesc
{
   const char* name;
   int32_t type;
};

// The film lists table: "Index", "Old", "New", "OldFull", "NewFull", all text.
EDITING_API extern const DBFieldDesc changeListRecDesc[];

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

   // An open, empty table in memory with the fields of a record description; it has no file.
   explicit oledb(const DBFieldDesc* description);

   bool isOpen() const { return open_; }
   // The index of a field by name; -1 when the table has no such field.
   int32_t findField(const LightweightString<char>& name) const;
   size_t getNumRecords() const { return records_.size(); }
   // The text of one field of one record; empty for a field or record out of range.
   LightweightString<char> getField(size_t record, int32_t field) const;

   // The type of a field (97 text; 0 for a field out of range).
   int32_t getFieldType(int32_t field) const;
   // Writes one field of one record; false for a field or record out of range.
   bool setField(size_t record, int32_t field, const LightweightString<char>& text);
   // Appends count records of empty texts.
   void appendRecords(size_t count);
   // Deletes count records from first on (as many as there are).
   void deleteRecords(size_t first, size_t count);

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
   std::vector<int32_t> types_;
   std::vector<std::vector<LightweightString<char>>> records_;
};
