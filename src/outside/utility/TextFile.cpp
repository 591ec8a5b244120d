/*
 * Holds a file's lines in one of two forms. The constructors split the bytes into one UTF-8 string
 * per line, with wide text made on demand, while load keeps the raw buffer and a list of line
 * starts. Whether bytes_ is set tells the forms apart: the getters branch on it, and appending
 * first turns the second form into the first. Saving joins the lines with one kind of line end,
 * whatever ends the file had before.
 */
#include "outside/utility/TextFile.h"

#include "OS/RegularFiles.h"
#include "outside/utility/FileData.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TextFile::TextFile(const LightweightString<wchar_t>& path, bool startEmpty) : path_(path)
{
   if (!startEmpty)
      read(nullptr);
}

TextFile::TextFile(const LightweightString<wchar_t>& path, const char* lastLine) : path_(path)
{
   read(lastLine);
}

void TextFile::read(const char* lastLine)
{
   const Zb::Ptr<iMemHolder> data = loadStoredFileHead(path_, StoredFile::eSetting, lastLine);
   if (!data)
      return;
   split(static_cast<const char*>(data->getBuffer()), data->getUsed(), lastLine);
}

bool TextFile::load(const LightweightString<wchar_t>& path, uint64_t limit)
{
   // Done before reading, so a failed load leaves no old lines behind; path_ still changes to the
   // new file.
   clear();
   path_ = path;
   const Zb::Ptr<iMemHolder> data = loadStoredFile(path, limit);
   if (!data) {
      LogStringW(LightweightString<wchar_t>(L"Text file not read: ") + path + L"\n");
      return false;
   }
   // The lines stay where they were read; a viewer of a long file shows few of them.
   const char* text = static_cast<const char*>(data->getBuffer());
   const uint32_t size = data->getUsed();
   // Counted first, so the starts take their own size and no more.
   size_t count = 0;
   // A '\r' counts only when no '\n' follows, so "\r\n" counts once, at its '\n'.
   for (uint32_t i = 0; i < size; ++i)
      if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == size || text[i + 1] != '\n')))
         ++count;
   // One more for a last line that has no line end.
   starts_.reserve(count + 1);
   uint32_t start = 0;
   // The extra pass at i == size closes a last line without a line end.
   for (uint32_t i = 0; i <= size; ++i) {
      const bool end = i == size;
      if (!end && text[i] != '\n' && text[i] != '\r')
         continue;
      // Empty lines are kept, but nothing is added after a final line end: "a\n\nb" gives starts
      // 0, 2 and 3, and "a\n" gives only 0.
      if (!end || i > start)
         starts_.push_back(start);
      // Steps over the second half of "\r\n", which would otherwise count as an empty line.
      if (!end && text[i] == '\r' && i + 1 < size && text[i + 1] == '\n')
         ++i;
      start = i + 1;
   }
   // From here on the getters read the buffer and starts_ instead of utf8_. An empty file sets it
   // too, with no starts.
   bytes_ = data;
   return true;
}

// Finds lines by the same rules as load, but copies each one out, and stops after the first that
// equals lastLine.
void TextFile::split(const char* text, unsigned size, const char* lastLine)
{
   unsigned start = 0;
   for (unsigned i = 0; i <= size; ++i) {
      const bool end = i == size;
      if (!end && text[i] != '\n' && text[i] != '\r')
         continue;
      if (!end || i > start) {
         LightweightString<char> line(text + start, i - start);
         // Compared before the line is moved from in the next step.
         const bool last = lastLine && line == lastLine;
         appendLineUTF8(std::move(line));
         if (last)
            return;
      }
      if (!end && text[i] == '\r' && i + 1 < size && text[i + 1] == '\n')
         ++i;
      start = i + 1;
   }
}

std::string_view TextFile::getLineBytes(unsigned index) const
{
   if (!bytes_) {
      const LightweightString<char>& line = utf8_.at(index);
      return std::string_view(line.c_str(), line.size());
   }
   const char* text = static_cast<const char*>(bytes_->getBuffer());
   // at() throws for an index past the last line, as it does for utf8_ above.
   const uint32_t start = starts_.at(index);
   uint32_t end = start;
   const uint32_t size = bytes_->getUsed();
   // Ends are not stored, so each call scans the line; the size check covers a last line without a
   // line end.
   while (end < size && text[end] != '\n' && text[end] != '\r')
      ++end;
   return std::string_view(text + start, end - start);
}

LightweightString<char> TextFile::getLineUTF8(unsigned index) const
{
   if (!bytes_)
      return utf8_.at(index);
   const std::string_view line = getLineBytes(index);
   return LightweightString<char>(line.data(), unsigned(line.size()));
}

void TextFile::unpackLoaded()
{
   if (!bytes_)
      return;
   const unsigned lines = getNumLines();
   std::vector<LightweightString<char>> unpacked;
   unpacked.reserve(lines);
   for (unsigned i = 0; i < lines; ++i)
      unpacked.push_back(getLineUTF8(i));
   // Released only after the loop, because getLineUTF8 reads from this buffer and from starts_.
   bytes_ = Zb::Ptr<iMemHolder>();
   starts_ = std::vector<uint32_t>();
   utf8_ = std::move(unpacked);
   text_.assign(lines, LightweightString<wchar_t>());
   // Nothing is converted yet; getLine makes each text when first asked.
   converted_.assign(lines, false);
}

namespace {

// Plain ASCII (no NUL): the same bytes as text and as UTF-8, with nothing to convert.
bool isPlainASCII(const LightweightString<char>& line)
{
   // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
   // unsigned, the second catches them.
   for (const char c : line)
      if (c <= 0 || static_cast<unsigned char>(c) >= 0x80)
         return false;
   return true;
}

} // namespace

LightweightString<wchar_t> TextFile::getLine(unsigned index) const
{
   // Loaded lines are converted anew on each call and not kept.
   if (bytes_)
      return fromUTF8(getLineUTF8(index));
   const LightweightString<char>& utf8 = utf8_.at(index);
   // A flag marks a finished conversion, since an empty text may simply be an empty line.
   if (!converted_[index]) {
      text_[index] = fromUTF8(utf8);
      converted_[index] = true;
   }
   return text_[index];
}

void TextFile::appendLine(const LightweightString<wchar_t>& line)
{
   unpackLoaded();
   // The three vectors grow together, as one index must mean the same line in each.
   utf8_.push_back(toUTF8(line));
   text_.push_back(line);
   converted_.push_back(true);
}

void TextFile::appendLineUTF8(LightweightString<char> line)
{
   unpackLoaded();
   if (isPlainASCII(line)) {
      utf8_.push_back(std::move(line));
      text_.emplace_back();
      converted_.push_back(false);
      return;
   }
   // Anything else is kept as its text round-trips, as a line of text would be saved.
   appendLine(fromUTF8(line));
}

// path_ stays, so a save without a name still has its target.
void TextFile::clear()
{
   utf8_.clear();
   text_.clear();
   converted_.clear();
   bytes_ = Zb::Ptr<iMemHolder>();
   starts_ = std::vector<uint32_t>();
}

std::string TextFile::joined(int endOfLine) const
{
   const char* eol = endOfLine == eLF ? "\n" : "\r\n";
   std::string out;
   for (unsigned i = 0; i < getNumLines(); ++i) {
      out.append(getLineBytes(i));
      out.append(eol);
   }
   return out;
}

bool TextFile::save(const LightweightString<wchar_t>& name, int endOfLine) const
{
   const std::string out = joined(endOfLine);
   return saveFile(name.empty() ? path_ : name, out.data(), unsigned(out.size()));
}

namespace {

// Whether path is a regular file holding exactly `bytes`.
bool holdsExactly(const LightweightString<wchar_t>& path, const std::string& bytes)
{
   const LightweightString<char> name = toUTF8(path);
   if (name.empty())
      return false;
   const char* why = "";
   uint64_t size = 0;
   const int fd = Zb::openRegularFile(name.c_str(), why, &size);
   if (fd < 0)
      return false;
   // A different size settles the matter without reading.
   bool same = size == bytes.size();
   if (same) {
      // One byte more than expected shows a file that grew meanwhile.
      std::string read(bytes.size() + 1, '\0');
      size_t done = 0;
      for (;;) {
         const ssize_t got = ::read(fd, read.data() + done, read.size() - done);
         if (got < 0 && errno == EINTR)
            continue;
         if (got <= 0)
            break;
         done += size_t(got);
         if (done == read.size())
            break;
      }
      // A file that grew gives one byte too many, so done differs and memcmp is not reached; a
      // short or failed read differs as well.
      same = done == bytes.size() && std::memcmp(read.data(), bytes.data(), done) == 0;
   }
   ::close(fd);
   return same;
}

} // namespace

bool TextFile::saveIfChanged(const LightweightString<wchar_t>& name, int endOfLine) const
{
   const LightweightString<wchar_t>& path = name.empty() ? path_ : name;
   const std::string out = joined(endOfLine);
   // A file that cannot be read counts as different and is written.
   if (holdsExactly(path, out))
      return true;
   return saveFile(path, out.data(), unsigned(out.size()));
}
