#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "edit/iMediaFileRepository.h"
#include "outside/importexport/MediaSpaceFolder.h"

#include <vector>

// The media-space folders of server items that were added or removed (repository events 8
// and 16).
class iMediaFileRepository::ItemLocations : public iObject
{
public:
   std::vector<MediaSpaceFolder> folders_;
};

// A media-space event (256 added, 512 removed, 1024 updated) of one repository.
class iMediaFileRepository::Event : public iObject
{
public:
   Event() = default;
   Event(int32_t type, const LightweightString<wchar_t>& repositoryID, const MediaSpaceFolder& folder)
      : type_(type), repositoryID_(repositoryID), folder_(folder)
   {
   }

   int32_t type_ = 0;
   LightweightString<wchar_t> repositoryID_;
   std::vector<LightweightString<wchar_t>> texts_;
   MediaSpaceFolder folder_;
};
