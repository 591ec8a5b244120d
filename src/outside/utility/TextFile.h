#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/utility/iMemHolder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The lines of a UTF-8 text file, read, changed and saved whole.
class UTILITY_API TextFile
{
public:
   enum eEndOfLine
   {
      eCRLF = 0,
      eLF = 1
   };

   // Reads the file's lines (line ends "\n", "\r\n" or "\r"), unless startEmpty is true or
   // the file cannot be read as a stored settings or list file (loadStoredFile): then the
   // text starts with no lines.
   TextFile(const LightweightString<wchar_t>& path, bool startEmpty);
   // Reads the lines as above up to and including the first that equals lastLine (all of
   // them when none does): the head of a long file, without reading or converting the rest.
   TextFile(const LightweightString<wchar_t>& path, const char* lastLine);

   // Empties the text, then reads path's lines (line ends as the first constructor) from a
   // regular file of at most limit bytes (below 4 GiB). The lines stay in the file's bytes,
   // read into one buffer, with where each starts: a file of many short lines takes a few
   // times its size, not a string per line; each is made text when asked for. False, with a
   // log line naming the file, when it is missing, unreadable or larger; the text is then
   // empty.
   bool load(const LightweightString<wchar_t>& path, uint64_t limit);

   const LightweightString<wchar_t>& getPath() const { return path_; }
   unsigned getNumLines() const { return unsigned(bytes_ ? starts_.size() : utf8_.size()); }
   // The line as text (converted from its UTF-8).
   LightweightString<wchar_t> getLine(unsigned index) const;
   // The line as it is saved: UTF-8 (a line that was not valid UTF-8 is as getLine has it;
   // a line read by load is its bytes as read).
   LightweightString<char> getLineUTF8(unsigned index) const;
   // The same bytes, valid while the text is not changed.
   std::string_view getLineBytes(unsigned index) const;
   void appendLine(const LightweightString<wchar_t>& line);
   // A line given as UTF-8.
   void appendLineUTF8(LightweightString<char> line);
   void clear();

   // Writes every line followed by the line end to name (the file's own path when name is
   // empty), replacing the file as saveFile does. False when it cannot be written.
   bool save(const LightweightString<wchar_t>& name, int endOfLine) const;
   // As save, but a file that already holds exactly these bytes is left as it is (no
   // temporary, no rename). True when the file holds the text afterwards.
   bool saveIfChanged(const LightweightString<wchar_t>& name, int endOfLine) const;

private:
   std::string joined(int endOfLine) const;
   void read(const char* lastLine);
   void split(const char* text, unsigned size, const char* lastLine);
   // Lines of a load made lines of their own, before the text is changed.
   void unpackLoaded();

   LightweightString<wchar_t> path_;
   // Each line as UTF-8; its text is made only when asked for (a settings block is read as
   // UTF-8 and never needs it).
   std::vector<LightweightString<char>> utf8_;
   mutable std::vector<LightweightString<wchar_t>> text_;
   mutable std::vector<bool> converted_;
   // Lines read by load: the file's bytes, and where each line starts; a line ends at the
   // first line end after its start. Null otherwise.
   Zb::Ptr<iMemHolder> bytes_;
   std::vector<uint32_t> starts_;
};
