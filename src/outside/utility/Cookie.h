#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

#include <cstdint>

namespace Zb {
struct UUID;
}

// The identifier of a stored object (project, edit, bin, document, room): a kind letter and
// a number. Its text form is the letter followed by the number in lower-case hexadecimal,
// at least seven digits ("P0001000"); the text of a cookie is read in any letter case and
// with any number of leading zeros. The null cookie has no kind and the empty text.
class UTILITY_API Cookie
{
public:
   // The kind letters.
   enum eKind : char
   {
      eInvalid = 'I',       // stands for the current project where a cookie is optional
      eProject = 'U',       // a project of the current kind
      eOldProject = 'P',    // a project of the old kind, without a project database of the current kind
      eEdit = 'E',          // an edit (clip, subclip, image or sequence); also a project's own edit
      eObjectTable = 'O',   // a project's object table, its ".odb" file
      eDocument = 'D',      // a document: a file kept as it is
      eImageDocument = 'A', // a document that a media repository keeps as an image
      eBin = 'G',           // a bin of the project
      eSyncGroup = 'M',     // a bin that is a sync (multicam) group
      eRack = 'B',          // a bin made in memory: a filter's results, a copy of a bin
      eAssetGroup = 'H',    // a group of associated assets
      eVideoMedia = 'V',    // an edit's video media
      eAudioMedia = 'S',    // one audio channel of an edit's media (the sub-kind names it)
      eRoom = 'R'           // a room of the project
   };

   Cookie() = default;
   Cookie(char kind, uint64_t number);
   // The cookie a kind and a UUID always give (the sub-kind is not kept): the number folds
   // the UUID's two halves together.
   Cookie(char kind, const Zb::UUID& uuid, int subKind);
   // Text that is not a cookie's text gives the null cookie.
   explicit Cookie(const LightweightString<char>& text);

   bool isNull() const { return kind_ == 0; }
   char kind() const { return kind_; }
   uint64_t number() const { return number_; }
   LightweightString<char> asString() const;
   LightweightString<wchar_t> asWString() const;

   // Kind first, then number; negative, 0 or positive.
   int compare(const Cookie& other) const;
   bool operator==(const Cookie& other) const { return compare(other) == 0; }
   bool operator!=(const Cookie& other) const { return compare(other) != 0; }
   bool operator<(const Cookie& other) const { return compare(other) < 0; }

private:
   char kind_ = 0;
   uint64_t number_ = 0;
};
