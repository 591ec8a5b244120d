#pragma once

#include "fakes/SarnServer.h"

#include <cstdio>
#include <string>

namespace ZbTest {

// A server project's items as the fake serves them, for the tests of what a person sees of a
// project: a 60 s interview at 25 fps (start and end timecodes, a picture and a sound track),
// a virtual subclip of 10 s of it, two stills, two sequences (5 s of the interview and 2 s of
// it) and a document. Each item has a uuid of its own (…-0000000000<id>, clips 1 and 4,
// stills 6 and 7, sequences 8 and 10, document 9).
struct HarbourProject
{
   // The names, kinds and lengths a bin shows of them.
   static constexpr const char* kLines[] = {
      "Harbour interview    Clip    00:01:00:00", "Interview pull quote    Subclip    00:00:10:00",
      "Map    Image",
      "Poster    Image",
      "Rough cut    Sequence    00:00:05:00",     "Shot list.pdf    Document",
      "Trailer    Sequence    00:00:02:00",
   };

   static std::string uuid(int n)
   {
      char text[40];
      std::snprintf(text, sizeof(text), "\"5a2e0000-0000-4000-8000-%012d\"", n);
      return text;
   }

   // Its records, and the project's contents and (empty) folder tree.
   static void serve(SarnServer& sarn, int project)
   {
      const std::string tracks = R"("video":[{"width":1920,"height":1080,"frame_rate":"25/1","file_id":501}],)"
                                 R"("audio":[{"sample_rate":48000,"bit_depth":24,"file_id":502}])";
      sarn.addRecord("clips", 1,
                     R"({"clip_id":1,"asset":{"asset_id":101,"uuid":)" + uuid(1) +
                        R"(},"metadata":{"clip_name":"Harbour interview","metadata_id":11,)"
                        R"("timecode_start":"10:00:00:00:25/1","timecode_end":"10:00:59:24:25/1"},)" +
                        tracks + "}");
      sarn.addRecord("clips", 4,
                     R"({"clip_id":4,"virtual_parent_clip_id":1,"asset":{"asset_id":104,"uuid":)" + uuid(4) +
                        R"(},"metadata":{"clip_name":"Interview pull quote","metadata_id":14,)"
                        R"("timecode_start":"10:00:00:00:25/1","timecode_end":"10:00:59:24:25/1",)"
                        R"("timecode_in":"10:00:10:00:25/1","timecode_out":"10:00:19:24:25/1"},)" +
                        tracks + "}");
      for (const auto& [id, name] : {std::pair{6, "Map"}, std::pair{7, "Poster"}})
         sarn.addRecord("images", id,
                        R"({"image_id":)" + std::to_string(id) + R"(,"display_name":")" + name +
                           R"(","width":1920,"height":1080,"asset":{"asset_id":)" + std::to_string(100 + id) +
                           R"(,"uuid":)" + uuid(id) + "}}");
      for (const auto& [id, name, end] :
           {std::tuple{8, "Rough cut", "10:00:04:24:25/1"}, std::tuple{10, "Trailer", "10:00:01:24:25/1"}})
         sarn.addRecord("sequences", id,
                        R"({"sequence_id":)" + std::to_string(id) + R"(,"name":")" + name +
                           R"(","video_frame_rate":"25/1","asset":{"asset_id":)" + std::to_string(100 + id) +
                           R"(,"uuid":)" + uuid(id) + R"(},"entries":[{"clip_id":1,"sequence_entry_id":)" +
                           std::to_string(80 + id) + R"(,"start":"10:00:00:00:25/1","end":")" + end + R"("}]})");
      sarn.addRecord("files", 9,
                     R"({"display_name":"Shot list","display_filetype":"pdf","file":{"file_id":9,"asset":{"asset_id":109,"uuid":)" +
                        uuid(9) + "}}}");
      sarn.setProjectTree(project, R"({"children":[]})");
      sarn.setProjectContents(project, R"([{"clip_id":1},{"clip_id":4},{"image_id":6},{"image_id":7},)"
                                       R"({"sequence_id":8},{"sequence_id":10},{"file_id":9}])");
   }
};

} // namespace ZbTest
