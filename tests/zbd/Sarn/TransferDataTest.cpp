/*
 * Checks how upload records and scan metadata turn into JSON and back, and how a date is formatted
 * as text. The write cases fill a record, pass it through written() and compare the whole string,
 * so key order, omitted keys and number formatting are all fixed at once. The read cases go
 * through parsed() and fromJSON(), looking at defaults, wrongly typed values and error texts.
 * Writing and reading are not mirror images: scan metadata writes its comment under one key and
 * reads it from another, and its custom block is output even when the record is null.
 */
#include "zbd/Sarn/server/TransferData.h"

#include "outside/utility/UUIDText.h"

#include "support/Text.h"

#include <gtest/gtest.h>

#include <functional>

#include <cstring>
#include <string>

namespace {

// A malformed literal is reported by EXPECT_TRUE, which does not stop the test, so the case
// carries on with whatever the UUID then holds.
Zb::UUID uuidOf(const wchar_t* text)
{
   Zb::UUID uuid;
   EXPECT_TRUE(Zb::UUIDFromString(text, uuid));
   return uuid;
}

// Works for any record with a toJSON(builder) that adds its keys to an object already open. The
// unnamed child supplies the outer braces, and it has to be closed before the output is taken.
template <class Record>
std::string written(const Record& record)
{
   JSON::Builder builder;
   builder.startChild("");
   record.toJSON(builder);
   builder.endChild();
   return ZbTest::narrow(builder.getOutput());
}

Zb::Ptr<JSON::Element> parsed(const char* text)
{
   return JSON::parse(text, std::strlen(text));
}

} // namespace

TEST(TransferData, UploadRecordsWriteTheirKeysInOrderAndLeaveOutWhatIsUnset)
{
   Transfer::UploadData record;
   record.mediaSpace_ = L"Online";
   record.filePath_ = L"/Day1/a.mov";
   // This is 5 * 1024^3, beyond what 32 bits can hold, so the expected digits also show that the
   // size is not cut short on its way to the text.
   record.fileSize_ = 5368709120;
   EXPECT_EQ(written(record), R"({"mediaspace":"Online","file_path":"/Day1/a.mov","fail_if_exists":false,"scan":true,)"
                              R"("update_pmr":false,"resource_type":"asset","file_size_bytes":5368709120})")
      << "a new record scans, does not update, and leaves out null scan metadata";

   record.user_ = L"jane";
   record.transfer_ = uuidOf(L"0c6f1d2e-5b1a-4c39-9d0e-2b5f4d3c2a10");
   record.groupName_ = L"dailies";
   record.protocol_ = L"https";
   // Zero is left out just as an unset id is, although clearing sets the id to -1. The comment on
   // the next line is what makes the scan metadata non-null, so that scan_meta_data appears at
   // all.
   record.scanMetaData_.projectID_ = 0;
   record.scanMetaData_.comment_ = L"good take";
   EXPECT_EQ(written(record), R"({"mediaspace":"Online","file_path":"/Day1/a.mov","fail_if_exists":false,"scan":true,)"
                              R"("update_pmr":false,"resource_type":"asset","user":"jane","file_size_bytes":5368709120,)"
                              R"("transfer":"0c6f1d2e-5b1a-4c39-9d0e-2b5f4d3c2a10","group_name":"dailies","protocol":"https",)"
                              R"("scan_meta_data":{"comment":"good take","custom":{"sarn-fable-export":true}}})")
      << "a project id of 0 does not reach the server";
}

TEST(TransferData, UploadRecordsReadBackWithTheirDefaultsAndErrors)
{
   Transfer::UploadData record;
   LightweightString<wchar_t> error;
   // One input covers several rules: the UUID is in upper case and comes back in lower case,
   // "scan" holds a string where a boolean is expected, and both "comments" and "comment" are
   // present with different values to show which one is read.
   ASSERT_TRUE(
      record.fromJSON(parsed(R"({"file_path":"/a.mov","resource_type":"asset","transfer":"0C6F1D2E-5B1A-4C39-9D0E-2B5F4D3C2A10",)"
                             R"("file_size_bytes":12,"scan":"no","scan_meta_data":{"comments":"c","comment":"x"}})"),
                      error));
   EXPECT_TRUE(record.scan_) << "a scan flag of another type is missing";
   EXPECT_TRUE(record.updatePMR_) << "a read record lacking update_pmr updates";
   EXPECT_EQ(record.fileSize_, 12);
   EXPECT_EQ(Zb::UUIDToWString(record.transfer_), L"0c6f1d2e-5b1a-4c39-9d0e-2b5f4d3c2a10");
   EXPECT_EQ(record.scanMetaData_.comment_, L"c") << "scan metadata reads its comment from \"comments\"";

   // A missing key and an empty value have separate messages. Each row breaks one field only and
   // keeps whatever is read before it valid, so the message can come from that field alone.
   const struct
   {
      const char* json;
      const wchar_t* error;
   } failures[] = {
      {R"({"resource_type":"asset"})", L"'file_path' was not specified"},
      {R"({"file_path":"","resource_type":"asset"})", L"'file_path' was empty"},
      {R"({"file_path":"/b.mov"})", L"'resource_type' was not specified"},
      {R"({"file_path":"/b.mov","resource_type":""})", L"'resource_type' was empty"},
   };
   for (const auto& f : failures) {
      Transfer::UploadData failed;
      LightweightString<wchar_t> text;
      EXPECT_FALSE(failed.fromJSON(parsed(f.json), text)) << f.json;
      EXPECT_EQ(text, f.error) << f.json;
   }
   // The path is read before the resource type fails, so a caller that gets false cannot assume
   // the record is unchanged.
   Transfer::UploadData partial;
   ASSERT_FALSE(partial.fromJSON(parsed(R"({"file_path":"/b.mov"})"), error));
   EXPECT_EQ(partial.filePath_, L"/b.mov") << "what was read before the failure stays";
}

TEST(TransferData, ScanMetadataAlwaysCarriesTheExportMark)
{
   ScanAssetMetaData metadata;
   EXPECT_TRUE(metadata.isNull());
   EXPECT_EQ(written(metadata), R"({"custom":{"sarn-fable-export":true}})");

   metadata.clipName_ = L"A001";
   metadata.scene_ = L"12";
   metadata.take_ = L"3";
   metadata.tape_ = L"T1";
   metadata.project_ = L"Film";
   metadata.comment_ = L"ok";
   metadata.projectID_ = 7;
   metadata.projectFolderID_ = 9;
   metadata.assetUUID_ = uuidOf(L"0c6f1d2e-5b1a-4c39-9d0e-2b5f4d3c2a10");
   EXPECT_FALSE(metadata.isNull());
   EXPECT_EQ(written(metadata), R"({"clip_name":"A001","comment":"ok","scene":"12","take":"3","tape":"T1","project":"Film",)"
                                R"("project_id":7,"project_folder_id":9,"asset_uuid":"0c6f1d2e-5b1a-4c39-9d0e-2b5f4d3c2a10",)"
                                R"("custom":{"sarn-fable-export":true}})");

   // The record is still full from the step above, which is what lets the empty comment prove that
   // old values are dropped. The project id is given as the string "7", so it falls back to -1
   // rather than becoming 7.
   metadata.fromJSON(parsed(R"({"clip_name":"B","project_id":"7"})"));
   EXPECT_EQ(metadata.clipName_, L"B");
   EXPECT_EQ(metadata.projectID_, -1) << "reading clears first; an id of another type is missing";
   EXPECT_TRUE(metadata.comment_.empty());
   metadata.clear();
   EXPECT_TRUE(metadata.isNull());

   // Each field on its own makes the record not null.
   const std::function<void(ScanAssetMetaData&)> setters[] = {
      [](ScanAssetMetaData& m) { m.assetAssociationUUID_ = uuidOf(L"1d7e2f3a-6c2b-4d4a-8e1f-3c6a5e4d3b21"); },
      [](ScanAssetMetaData& m) { m.assetUUID_ = uuidOf(L"0c6f1d2e-5b1a-4c39-9d0e-2b5f4d3c2a10"); },
      [](ScanAssetMetaData& m) { m.projectFolderID_ = 9; },
      [](ScanAssetMetaData& m) { m.tape_ = L"T1"; },
   };
   // Every round starts from a new record, so one setter cannot hide behind a field set by
   // another.
   for (const auto& set : setters) {
      ScanAssetMetaData one;
      set(one);
      EXPECT_FALSE(one.isNull());
   }
}

TEST(TransferData, DatesAreWrittenButNeverReadBack)
{
   // The tm fields count years from 1900 and months from zero, so 126 and 2 give 2026-03. Day,
   // hour, minute and second are single digits here to show the padding to two places.
   tm time{};
   time.tm_year = 126;
   time.tm_mon = 2;
   time.tm_mday = 4;
   time.tm_hour = 9;
   time.tm_min = 5;
   time.tm_sec = 7;
   EXPECT_EQ(Transfer::toISODateTime(time), L"2026-03-04T09:05:07Z");
   tm untouched = time;
   EXPECT_FALSE(Transfer::isoDateTimeFromString(L"2026-03-04T09:05:07Z", untouched));
   EXPECT_EQ(untouched.tm_hour, 9);
}
