#include "OS/Shared/FileProviderManager.h"

bool FileProviderManager::isVirtual(const String&) const
{
   return false;
}

void FileProviderManager::registerFileProvider(iFileProvider*) const
{
}

void FileProviderManager::deRegisterFileProvider(iFileProvider*) const
{
}

FileProviderManager::String FileProviderManager::getRealFilename(const String&) const
{
   return {};
}

FileProviderManager::String FileProviderManager::getDisplayFilename(const String&) const
{
   return {};
}

FileProviderManager::String FileProviderManager::getVirtualTarget(const String&) const
{
   return {};
}

iFileProvider* FileProviderManager::getProviderFor(const String&) const
{
   return {};
}

FileProviderManager::String FileProviderManager::getProviderID(const String&) const
{
   return {};
}

bool FileProviderManager::isStreamingFile(const String&) const
{
   return false;
}

FileProviderManager::String FileProviderManager::getMountedFilename(const String&) const
{
   return {};
}

Zb::Ptr<iFile> FileProviderManager::openFile(const String&, uint32_t, iFile::eOpenBehaviour, iFile::eShareMode, uint32_t) const
{
   return {};
}

int FileProviderManager::copyFile(const String&, const String&, bool, ProgressCallback) const
{
   return {};
}

bool FileProviderManager::deleteFile(const String&) const
{
   return false;
}

bool FileProviderManager::fileExists(const String&) const
{
   return false;
}

uint64_t FileProviderManager::getFileSize(const String&) const
{
   return {};
}

uint32_t FileProviderManager::getFileAttributes(const String&) const
{
   return {};
}

FileProviderManager::DirectoryItem FileProviderManager::getInfo(const String&) const
{
   return {};
}

bool FileProviderManager::createDirectory(const String&) const
{
   return false;
}

void FileProviderManager::getDirectoryContents(const String&, std::vector<DirectoryItem>&, bool, bool) const
{
}
