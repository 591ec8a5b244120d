/*
 * Brings a sequence's entries on the server into line with a local edit, and moves whole files
 * between disk and server. An edit is first reduced by getSimplifiedContents() to the clips of one
 * picture track without gaps, and each clip then becomes a SequenceSegment with its server id and
 * timecodes. The overload taking a sequence id compares these by position with the entries the
 * server has now, and updates, adds or deletes entries. File bodies are held in memory in full
 * while they are sent or saved.
 */
#include "OSPrivate/OSPrivate.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/EditContent.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/utility/FileData.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "outside/utility/ZbDataCompression.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnServer.h"

#include <string>

namespace ZbSarn {

namespace {

LightweightString<wchar_t> segment(const LightweightString<wchar_t>& text)
{
   // Escaped as a single path component, so a slash or question mark in a name can't split the
   // path or start a query.
   return OSPrivate()->network()->escapeURL(text);
}

// The id as a number when it is all digits (and fits); false otherwise.
bool digitsOf(const LightweightString<wchar_t>& id, int64_t& value)
{
   // Eighteen digits are at most 999999999999999999, which fits int64_t, so the sum below can't
   // overflow. A sign or a space makes the id invalid too.
   if (id.empty() || id.size() > 18)
      return false;
   value = 0;
   for (wchar_t c : id) {
      if (c < L'0' || c > L'9')
         return false;
      value = value * 10 + (c - L'0');
   }
   return true;
}

// The path cut before its last '.'; unchanged without one.
LightweightString<wchar_t> stemOf(const LightweightString<wchar_t>& name)
{
   // Counts one above the index examined, so the unsigned counter can stop at 0 without wrapping.
   // "clip.tar.gz" gives "clip.tar".
   for (unsigned i = name.size(); i > 0; --i)
      if (name[i - 1] == L'.')
         return name.substr(0, i - 1);
   return name;
}

} // namespace

void Server::updateRemoteSequenceContents(const LightweightString<wchar_t>& sequenceID,
                                          const std::vector<SequenceSegment>& segments) const
{
   int64_t sequenceNumber = 0;
   // The upper bound is checked before the number is narrowed to the 32-bit record id; a larger
   // one would otherwise address another sequence.
   if (!digitsOf(sequenceID, sequenceNumber) || sequenceNumber > INT32_MAX) {
      LogBoth("Server::updateRemoteSequenceContents : sequence id '%s' is not a number\n", toUTF8(sequenceID).c_str());
      return;
   }
   // Read afresh instead of from the cache, because the entry ids found here decide which server
   // entries are overwritten and deleted below.
   const Zb::Ptr<Sequence> record = getSequence(int32_t(sequenceNumber), false);
   if (!record)
      return;
   const std::size_t entries = record->getNumSegments();
   int32_t sent = 0;
   for (std::size_t i = 0; i < segments.size(); ++i) {
      const SequenceSegment& part = segments[i];
      if (part.clipID_.empty())
         continue;
      int64_t clip = 0;
      if (!digitsOf(part.clipID_, clip)) {
         LogBoth("Server::updateRemoteSequenceContents : clip id '%s' is not a number; entry %d skipped\n",
                 toUTF8(part.clipID_).c_str(), int(i));
         continue;
      }
      // Segments and entries are paired by position. With 3 entries on the server, 5 segments make
      // 3 updates and 2 additions, while 2 segments make 2 updates and leave the third entry to
      // the deletion loop.
      const bool existing = i < entries;
      const int32_t entryID = existing ? record->getSegmentID(int(i)).id_ : -1;
      JSON::Builder body;
      body.startChild("");
      body.add("name", part.name_);
      body.add("clip_id", clip);
      if (existing)
         body.add("sequence_entry_id", entryID);
      else
         body.add("sequence_id", sequenceNumber);
      // Counts the segments sent, not the loop position, so a skipped one leaves no hole: if the
      // second of three is skipped, the others get 0 and 1.
      body.add("sequence_index", sent);
      body.add("start", part.start_);
      body.add("end", part.end_);
      body.endChild();
      const LightweightString<wchar_t> entriesURL = getEndPoint(eSequenceEntries);
      if (existing)
         put(body.getOutput(), URIBuilder::join(entriesURL, Zb::WStringFromInteger(entryID)));
      else
         post(body.getOutput(), entriesURL);
      ++sent;
   }
   for (std::size_t i = segments.size(); i < entries; ++i)
      del(URIBuilder::join(getEndPoint(eSequenceEntries), Zb::WStringFromInteger(record->getSegmentID(int(i)).id_)));
}

namespace {

// Lengthens cel by the gap's duration, its source end following at its speed.
void absorbTrailingGap(VUtr& cel, const VUtr& gap)
{
   cel.editEnd += gap.duration();
   // A cel with source start 10 and 4 seconds long that takes in a 2 second gap becomes 6 seconds
   // long; its source end is 16 at speed 1 and 13 at speed 0.5.
   cel.sourceEnd = cel.sourceStart + cel.speed * (cel.editEnd - cel.editStart);
}

// The "id" component of an item's Sarn external id.
LightweightString<wchar_t> sarnIDOf(const Cookie& cookie)
{
   return CompoundID::getComponent(ExtIDMgr::getAssociatedID(cookie, L"Sarn"), L"id");
}

} // namespace

LightweightVector<VUtr> Server::getSimplifiedContents(const EditPtr& edit)
{
   LightweightVector<VUtr> result;
   if (!edit)
      return result;
   const std::vector<int32_t> pictures = edit->content().getChans(eChanVideo, 0);
   if (pictures.empty())
      return result;
   std::vector<VUtr> cels;
   for (DeepCelIterator it(edit, pictures.back(), 0); it.valid(); ++it)
      if (!(it->isFiller() && it->firstWord() == 1))
         cels.push_back(*it);

   // A gap at the start has no cel before it, so the following cel is pulled back to 0 and its
   // source start moves by the same time: after a 2 second gap, source start 10 becomes 8. The
   // loop repeats for several gaps in a row.
   while (!cels.empty() && cels.front().isFiller()) {
      if (cels.size() > 1) {
         cels[1].sourceStart -= cels.front().duration();
         cels[1].editStart = 0;
      }
      cels.erase(cels.begin());
   }
   // Works from the end, so a run of gaps is folded into the cel before it one by one. A track of
   // nothing but gaps ends up empty.
   while (!cels.empty() && cels.back().isFiller()) {
      if (cels.size() > 1)
         absorbTrailingGap(cels[cels.size() - 2], cels.back());
      cels.pop_back();
   }
   if (cels.empty())
      return result;
   // Both ends are trimmed by now, so the first cel is a clip and simplified.back() is a valid cel
   // to take in any gap that follows.
   std::vector<VUtr> simplified{cels.front()};
   for (std::size_t i = 1; i < cels.size(); ++i) {
      if (cels[i].isFiller())
         absorbTrailingGap(simplified.back(), cels[i]);
      else
         simplified.push_back(cels[i]);
   }
   for (const VUtr& cel : simplified)
      result.push_back(cel);
   return result;
}

void Server::updateRemoteSequenceContents(const EditPtr& sequence) const
{
   if (!sequence)
      return;
   const double resolution = sequence->getCelResolution();
   const LightweightVector<VUtr> cels = getSimplifiedContents(sequence);
   std::vector<SequenceSegment> segments;
   for (std::size_t i = 0; i < cels.size(); ++i) {
      const VUtr& cel = cels[i];
      SequenceSegment entry;
      EditPtr clip;
      clip.i_open(convertCookie(cel.material, Cookie::eEdit), eOpenNormal);
      if (clip) {
         entry.clipID_ = sarnIDOf(clip->getCookie());
         entry.name_ = clip->getName();
         // The end is measured from the rounded start using the cel's length in the edit. With a
         // resolution of 0.04, a start of 1.01 becomes 1.00, and a length of 2.00 then ends at
         // 3.00.
         const double start = frameRound(cel.sourceStart, resolution);
         entry.start_ = Conversions::getSarnTimecodeString(clip, start);
         entry.end_ = Conversions::getSarnTimecodeString(clip, frameRound(start + cel.duration(), resolution));
      }
      clip.i_close();
      // Added even when the clip didn't open, so later segments keep their positions for the
      // pairing; the empty clip id makes the other overload skip it.
      segments.push_back(entry);
   }
   updateRemoteSequenceContents(sarnIDOf(sequence->getCookie()), segments);
}

LightweightString<wchar_t> Server::getSequenceUploadEndPoint(int type, const LightweightString<wchar_t>& sequenceID)
{
   const LightweightString<wchar_t> sequence = URIBuilder::join(getEndPoint(eSequences), segment(sequenceID));
   switch (type) {
   case RemoteFileBlob::eShared:
      return URIBuilder::join(sequence, L"qorv_edit");
   case RemoteFileBlob::eAAF:
      return URIBuilder::join(sequence, L"aaf");
   case RemoteFileBlob::eXML:
      return URIBuilder::join(sequence, L"xml");
   default:
      return sequence;
   }
}

LightweightString<wchar_t> Server::makeFileURI(const LightweightString<wchar_t>& kind, const LightweightString<wchar_t>& name)
{
   const LightweightString<wchar_t> stem = stemOf(name);
   // Files are spread over subfolders by the last two characters of the stem: kind "proxy" and
   // name "clip0042.mp4" lead to "proxy/proxy-42/clip0042.mp4". The extension is cut first, or all
   // mp4 files would share "p4". A stem of one or two characters is used whole.
   const LightweightString<wchar_t> fanOut = stem.size() > 2 ? stem.substr(stem.size() - 2) : stem;
   return URIBuilder::join(getEndPoint(eStoredFiles), segment(kind)) + L"/" + segment(kind + L"-" + fanOut) + L"/" +
          segment(name);
}

Zb::Ptr<iHTTPResponse> Server::uploadFile(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& url,
                                          bool compress, const LightweightString<wchar_t>& contentType) const
{
   Zb::Ptr<iMemHolder> data = loadFile(path);
   if (!data)
      return Zb::Ptr<iHTTPResponse>();
   // An empty file is sent as it is. If compression fails nothing is uploaded, rather than sending
   // plain bytes where compressed ones were asked for.
   if (compress && data->getUsed() != 0) {
      data = ZbDataCompression::zlibCompress(data, 5);
      if (!data)
         return Zb::Ptr<iHTTPResponse>();
   }
   const Zb::Ptr<iHTTPServer> connection = getHTTPServer();
   if (!connection)
      return Zb::Ptr<iHTTPResponse>();
   return connection->upload(data->getBuffer(), data->getUsed(), url, contentType);
}

bool Server::saveResponseToFile(const Zb::Ptr<iHTTPResponse>& response, const LightweightString<wchar_t>& path)
{
   if (!response || !isSuccess(response->getStatus()))
      return false;
   Zb::Ptr<iMemHolder> body = response->getBody();
   // A successful response without a body is passed on as zero bytes, not treated as a failure.
   return saveFile(path, body ? body->getBuffer() : nullptr, body ? body->getUsed() : 0, false);
}

bool Server::saveBufferToFile(const Zb::Ptr<iMemHolder>& buffer, const LightweightString<wchar_t>& path)
{
   // Unlike a missing response body above, a null buffer fails here and no file is written.
   return buffer && saveFile(path, buffer->getBuffer(), buffer->getUsed(), false);
}

} // namespace ZbSarn
