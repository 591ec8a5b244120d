/*
 * Holds a table of texts in memory, filled either from a JSON file or from a record description,
 * and writes it back as JSON on save. Rows may be shorter than the field list: reading treats the
 * lacking texts as empty, and writing a field widens the row first. Edits touch memory alone until
 * save is called. Field types come only from a description and are not saved.
 */
#include "outside/editing/Oledb.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/utility/FileData.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

oledb::oledb(const LightweightString<wchar_t>& path, int32_t maxRecords, bool create) : path_(path)
{
   const Zb::Ptr<iMemHolder> bytes = loadStoredFile(path, StoredFile::eMetadata);
   if (!bytes) {
      // Only a missing table is made anew; one that was refused is left alone.
      open_ = create && !OS()->fileMgr()->fileExists(path);
      return;
   }
   const char* text = static_cast<const char*>(bytes->getBuffer());
   // Parsing without exceptions gives a discarded value for malformed text, which is not an
   // object, so the table stays closed.
   const nlohmann::json table = nlohmann::json::parse(text, text + bytes->getUsed(), nullptr, false);
   if (!table.is_object() || !table.contains("fields") || !table["fields"].is_array())
      return;
   // A name that is not a string becomes an empty one instead of being skipped, so later fields
   // keep their index and still match the record columns.
   for (const nlohmann::json& field : table["fields"])
      fields_.push_back(field.is_string() ? field.get<std::string>().c_str() : "");
   if (table.contains("records") && table["records"].is_array()) {
      for (const nlohmann::json& record : table["records"]) {
         // Tested before the record is added, so a limit of 0 reads the fields but no records.
         if (int64_t(records_.size()) >= maxRecords)
            break;
         std::vector<LightweightString<char>> texts;
         // A record that is not an array still adds an empty row, which keeps the numbers of the
         // records after it.
         if (record.is_array())
            for (const nlohmann::json& text : record)
               texts.push_back(text.is_string() ? text.get<std::string>().c_str() : "");
         records_.push_back(texts);
      }
   }
   open_ = true;
}

int32_t oledb::findField(const LightweightString<char>& name) const
{
   for (size_t i = 0; i < fields_.size(); ++i)
      if (fields_[i] == name)
         return int32_t(i);
   return -1;
}

LightweightString<char> oledb::getField(size_t record, int32_t field) const
{
   // The column is checked against the row's own length, not the field list, because rows can be
   // short.
   if (record >= records_.size() || field < 0 || size_t(field) >= records_[record].size())
      return LightweightString<char>();
   return records_[record][size_t(field)];
}

int32_t oledb::addField(const LightweightString<char>& name)
{
   // Existing rows are not widened for a new field; they read as empty there until setField
   // extends them.
   const int32_t found = findField(name);
   if (found >= 0)
      return found;
   fields_.push_back(name);
   return int32_t(fields_.size() - 1);
}

void oledb::addRecord(const std::vector<LightweightString<char>>& texts)
{
   records_.push_back(texts);
}

bool oledb::save() const
{
   nlohmann::json table = {{"fields", nlohmann::json::array()}, {"records", nlohmann::json::array()}};
   for (const LightweightString<char>& field : fields_)
      table["fields"].push_back(field.c_str());
   for (const auto& record : records_) {
      nlohmann::json texts = nlohmann::json::array();
      for (const LightweightString<char>& text : record)
         texts.push_back(text.c_str());
      table["records"].push_back(texts);
   }
   // Texts that are not UTF-8 are written with replacement characters rather than failing.
   const std::string text = table.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
   return saveFile(path_, text.data(), unsigned(text.size()));
}

const DBFieldDesc changeListRecDesc[] = {
   {"Index", 97}, {"Old", 97}, {"New", 97}, {"OldFull", 97}, {"NewFull", 97}, {"", 0}};

oledb::oledb(const DBFieldDesc* description) : open_(true)
{
   // Ends at the entry with an empty name; a null description gives a table without fields.
   for (const DBFieldDesc* field = description; field && field->name && field->name[0]; ++field) {
      fields_.push_back(field->name);
      types_.push_back(field->type);
   }
}

int32_t oledb::getFieldType(int32_t field) const
{
   if (field < 0 || size_t(field) >= fields_.size())
      return 0;
   // Fields read from a file or added later have no recorded type and count as text.
   return size_t(field) < types_.size() ? types_[size_t(field)] : 97;
}

bool oledb::setField(size_t record, int32_t field, const LightweightString<char>& text)
{
   if (record >= records_.size() || field < 0 || size_t(field) >= fields_.size())
      return false;
   std::vector<LightweightString<char>>& row = records_[record];
   // With five fields and a row of two texts, writing field 3 first widens the row to five.
   if (row.size() <= size_t(field))
      row.resize(fields_.size());
   row[size_t(field)] = text;
   return true;
}

void oledb::appendRecords(size_t count)
{
   records_.resize(records_.size() + count, std::vector<LightweightString<char>>(fields_.size()));
}

void oledb::deleteRecords(size_t first, size_t count)
{
   if (first >= records_.size())
      return;
   // The end is cut to the table size: with 10 records, deleting 5 from index 8 removes records 8
   // and 9.
   records_.erase(records_.begin() + std::ptrdiff_t(first),
                  records_.begin() + std::ptrdiff_t(std::min(records_.size(), first + count)));
}
