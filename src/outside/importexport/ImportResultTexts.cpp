// The texts of the import results that are not success (ImportFileInfoRep's codes 2001 to 2007).
#include "misc/ResourceStrings.h"

namespace {

const ResourceStringEntry kTexts[] = {
   {2001, L"The file cannot be read"},
   {2002, L"Not a kind of file that can be imported"},
   {2003, L"The frame rate is not known"},
   {2004, L"The file holds no pictures or sound"},
   {2005, L"The pictures cannot be decoded"},
   {2006, L"The sound cannot be decoded"},
   {2007, L"Only part of the file can be imported"},
};

const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
