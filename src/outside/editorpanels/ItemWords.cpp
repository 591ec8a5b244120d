/*
 * Gives the words for an item's kind and the text for its length. The cookie overload answers for
 * bins and documents itself and opens anything else as an edit, which it passes to the edit
 * overload.
 */
#include "outside/editorpanels/ItemWords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

LightweightString<wchar_t> ItemWords::kindOf(const EditPtr& edit)
{
   if (!edit)
      return L"Log";
   switch (edit->getLogType()) {
   case eLogClip:
      // Tested before the "IS_DUPE" mark, so a still is an "Image" whatever that mark says.
      if (edit->isStill())
         return L"Image";
      // Made from a server record cut from another clip (marked "IS_DUPE" 4): the server's subclip.
      return edit->getConfig().read<LightweightString<char>>("IS_DUPE") == "4" ? L"Subclip" : L"Clip";
   case eLogSubclip:
      return L"Subclip";
   case eLogSequence:
      return L"Sequence";
   default:
      return L"Log";
   }
}

LightweightString<wchar_t> ItemWords::kindOf(const Cookie& item)
{
   switch (item.kind()) {
   case Cookie::eBin:
      return L"Bin";
   case Cookie::eDocument:
      return L"Document";
   case Cookie::eImageDocument:
      return L"Image";
   default: {
      EditPtr edit;
      edit.i_open(item, eOpenNormal);
      // If the cookie does not open, edit is null and the answer is "Log".
      return kindOf(edit);
   }
   }
}

LightweightString<wchar_t> ItemWords::kindOf(iMediaFileRepository::eRemoteAssetType type)
{
   switch (type) {
   case iMediaFileRepository::eClip:
      return L"Clip";
   case iMediaFileRepository::eSubClip:
      return L"Subclip";
   case iMediaFileRepository::eSequence:
      return L"Sequence";
   case iMediaFileRepository::eFile:
      return L"Document";
   case iMediaFileRepository::eImage:
      return L"Image";
   default:
      return L"Item";
   }
}

LightweightString<wchar_t> ItemWords::lengthOf(const EditPtr& edit)
{
   const double seconds = edit ? std::max(0.0, edit->getLength()) : 0.0;
   const double frameTime = edit ? edit->getFrameTime() : 0.0;
   wchar_t text[48];
   if (frameTime <= 0) {
      std::swprintf(text, 48, L"%.1f s", seconds);
      return text;
   }
   const long long frames = std::llround(seconds / frameTime);
   // Rounded to whole frames, so 29.97 a second counts as 30; the minimum of 1 prevents a division
   // by zero when a frame lasts over two seconds.
   const long long perSecond = std::max(1LL, std::llround(1.0 / frameTime));
   const long long whole = frames / perSecond;
   // With a frame time of 0.04, 62.48 s is 1562 frames at 25 a second, shown as "00:01:02:12".
   std::swprintf(text, 48, L"%02lld:%02lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60, frames % perSecond);
   return text;
}
