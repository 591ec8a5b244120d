#include "zbd/Sarn/system/transfer/Uploader.h"

namespace ZbSarn {

Uploader::Uploader(Server& server) : server_(server)
{
}

bool Uploader::uploadFiles(const std::vector<iFileManager::DirectoryItem>&, const MediaSpaceFolder&)
{
   return false;
}

bool Uploader::uploadFiles(const Zb::Ptr<iHTTPResponse>&, const std::vector<iFileManager::DirectoryItem>&)
{
   return false;
}

} // namespace ZbSarn
