#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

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
   // them when none does): the head of a long file without converting the rest.
   TextFile(const LightweightString<wchar_t>& path, const char* lastLine);

   const LightweightString<wchar_t>& getPath() const { return path_; }
   unsigned getNumLines() const { return unsigned(lines_.size()); }
   const LightweightString<wchar_t>& getLine(unsigned index) const { return lines_.at(index); }
   void appendLine(const LightweightString<wchar_t>& line) { lines_.push_back(line); }
   void clear() { lines_.clear(); }

   // Writes every line followed by the line end to name (the file's own path when name is
   // empty), replacing the file as saveFile does. False when it cannot be written.
   bool save(const LightweightString<wchar_t>& name, int endOfLine) const;

private:
   void read(const char* lastLine);

   LightweightString<wchar_t> path_;
   std::vector<LightweightString<wchar_t>> lines_;
};
