#include "OS/Mac/FileManager.h"

int FileManager::copyFile(const String&, const String&, bool, ProgressCallback) const
{
   return {};
}

bool FileManager::moveFile(const String&, const String&, bool) const
{
   return false;
}

bool FileManager::deleteFile(const String&) const
{
   return false;
}

bool FileManager::touchFile(const String&, iFile::eTimeType) const
{
   return false;
}

bool FileManager::recycleFile(const String&) const
{
   return false;
}

Zb::Ptr<iFile> FileManager::openFile(const String&, uint32_t, iFile::eOpenBehaviour, iFile::eShareMode, uint32_t) const
{
   return {};
}

bool FileManager::transferOwnership(const String&) const
{
   return false;
}

FileManager::String FileManager::getOwner(const String&) const
{
   return {};
}

uint64_t FileManager::getFileSize(const String&) const
{
   return {};
}

void FileManager::setFileAttributes(const String&, uint32_t) const
{
}

uint32_t FileManager::getFileAttributes(const String&) const
{
   return {};
}

bool FileManager::fileExists(const String&) const
{
   return false;
}

FileManager::DirectoryItem FileManager::getInfo(const String&) const
{
   return {};
}

Zb::Ptr<iAsyncContext> FileManager::createAsyncContext(void*) const
{
   return {};
}

Zb::Ptr<iIOCompletionPort> FileManager::createIOCompletionPort() const
{
   return {};
}

FileManager::String FileManager::getTempFileName(const String&) const
{
   return {};
}

FileManager::String FileManager::getAppPath() const
{
   return {};
}

FileManager::String FileManager::getAppName() const
{
   return {};
}

FileManager::String FileManager::getAppDescription() const
{
   return {};
}

FileManager::String FileManager::asString(const uint64_t&, eDateDisplay, eTimeDisplay) const
{
   return {};
}

uint64_t FileManager::timeNow() const
{
   return {};
}

bool FileManager::isWritable(const String&) const
{
   return false;
}

FileManager::String FileManager::getUniversalName(const String&) const
{
   return {};
}

FileManager::String FileManager::getCurrentDirectory() const
{
   return {};
}

bool FileManager::setCurrentDirectory(const String&) const
{
   return false;
}

FileManager::String FileManager::getSafePath() const
{
   return {};
}

LightweightString<char> FileManager::ZbtoOS(const String&)
{
   return {};
}

FileManager::String FileManager::OStoZb(const LightweightString<char>&)
{
   return {};
}

FileManager::String FileManager::OStoZb(const char*)
{
   return {};
}

bool FileManager::isURI(const LightweightString<char>&)
{
   return false;
}

bool FileManager::isURI(const String&)
{
   return false;
}

bool FileManager::extMatch(const char*, const LightweightString<char>&)
{
   return false;
}

bool FileManager::isExecutable(const LightweightString<char>&)
{
   return false;
}
