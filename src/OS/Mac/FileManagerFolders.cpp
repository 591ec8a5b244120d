#include "OS/Mac/FileManager.h"

Zb::Ptr<iDiskDrive> FileManager::openDrive(const String&) const
{
   return {};
}

Zb::Ptr<iDiskDrive> FileManager::openDriveByID(const LightweightString<char>&) const
{
   return {};
}

Zb::Ptr<iDLL> FileManager::openDLL(const String&) const
{
   return {};
}

bool FileManager::createDirectory(const String&) const
{
   return false;
}

bool FileManager::deleteDirectory(const String&) const
{
   return false;
}

void FileManager::getDirectoryContents(const String&, std::vector<DirectoryItem>&, bool, bool) const
{
}

Zb::Ptr<iFile> FileManager::openDirectory(const String&) const
{
   return {};
}

Zb::Ptr<iFile> FileManager::openDirectory(const String&, iFile::eAccessMode, iFile::eOpenBehaviour, iFile::eShareMode) const
{
   return {};
}

unsigned int FileManager::getNumDiskDrives(iDiskDrive::eType) const
{
   return {};
}

void FileManager::getDiskDrives(iDiskDrive::eType, std::vector<Zb::Ptr<iDiskDrive>>&) const
{
}

void FileManager::getNetworkServers(std::vector<Server>&) const
{
}

void FileManager::getNetworkShares(const Server&, std::vector<Share>&) const
{
}

void FileManager::getLocalShares(std::vector<Share>&) const
{
}

wchar_t FileManager::getPathSeparator() const
{
   return L'/';
}

Zb::Ptr<iWatchable> FileManager::createWatchable(Zb::Ptr<iWatchHandler>, const String&) const
{
   return {};
}

FileManager::String FileManager::getPath(const String&)
{
   return {};
}

bool FileManager::wildcardMatch(const char*, const char*)
{
   return false;
}
