/*
 * Maps a log attribute's numeric type to the server's field name through one switch. The asset
 * type matters only for types 1 and 7; types without a case fall back to the attribute's internal
 * name.
 */
#include "zbd/Sarn/assets/SearchQueryComponent.h"

#include "edit/iMediaFileRepository.h"
#include "outside/utility/StringConversion.h"

namespace ZbSarn {

LightweightString<wchar_t> SearchQueryComponent::getSearchFieldName(const LogAttribute& attribute, int assetType)
{
   switch (int(attribute.getType())) {
   case 1:
      // For type 1, asset types other than these four get an empty name, not the internal one, so
      // callers must expect an empty result.
      if (assetType == iMediaFileRepository::eClip || assetType == iMediaFileRepository::eSubClip)
         return L"CLIPNAME";
      if (assetType == iMediaFileRepository::eFile || assetType == iMediaFileRepository::eImage)
         return L"FILENAME";
      return LightweightString<wchar_t>();
   case 2:
      return L"CREATED";
   case 3:
      return L"MODIFIED";
   case 4:
      return L"SCENE";
   case 7:
      // Subclips share CLIPNAME with clips above, but here they get LOG_COMMENT like the other
      // asset types.
      return assetType == iMediaFileRepository::eClip ? L"COMMENTS" : L"LOG_COMMENT";
   case 18:
      return L"FRAME_RATE";
   case 19:
      return L"MEDIA_SPACES_NAMES";
   case 20:
      return L"CLIP_START_TIME";
   case 21:
      return L"CLIP_END_TIME";
   case 22:
      return L"CLIP_DURATION";
   case 23:
      return L"TAPE";
   case 28:
      return L"VIDEO_CODEC_TYPE";
   case 45:
      return L"FRAME_HEIGHT";
   case 51:
      return L"TAKE";
   case 58:
      return L"HAS_A_PROXY";
   case 60:
      return L"PROJECT";
   case 61:
      return L"STATUS";
   default:
      return fromUTF8(attribute.getInternalName());
   }
}

} // namespace ZbSarn
