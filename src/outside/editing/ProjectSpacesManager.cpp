#include "outside/editing/ProjectSpacesManager.h"

#include "outside/utility/AppPaths.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <mutex>
#include <string>

namespace {

struct State
{
   std::mutex lock;
   LightweightString<wchar_t> folder;
   ProjectSpacesManager::eProjectSpaceType type = ProjectSpacesManager::eLocal;
   bool networkMode = false;
   LightweightString<wchar_t> lobbyName;
};

State& state()
{
   // Never destroyed: code that runs at exit may still ask.
   static State* const instance = new State;
   return *instance;
}

std::string utf8(const LightweightString<wchar_t>& text)
{
   return toUTF8(text).c_str();
}

} // namespace

void ProjectSpacesManager::init()
{
   Journal::record("ProjectSpacesManager::init");
}

ProjectSpacesManager::eProjectSpaceType ProjectSpacesManager::getCurrentProjectSpaceType()
{
   std::lock_guard<std::mutex> guard(state().lock);
   return state().type;
}

LightweightString<wchar_t> ProjectSpacesManager::getCurrentProjectSpace()
{
   std::lock_guard<std::mutex> guard(state().lock);
   return state().folder;
}

bool ProjectSpacesManager::setCurrentProjectSpace(const LightweightString<wchar_t>& folder, eProjectSpaceType type)
{
   Journal::record("ProjectSpacesManager::setCurrentProjectSpace", {utf8(folder), std::to_string(int(type))});
   if (folder.empty())
      return false;
   {
      std::lock_guard<std::mutex> guard(state().lock);
      state().folder = folder;
      state().type = type;
   }
   // The current space's folder is where projects and their log-format record live.
   setProjectsBaseDirectory(folder);
   return true;
}

bool ProjectSpacesManager::machineIsInNetworkMode()
{
   std::lock_guard<std::mutex> guard(state().lock);
   return state().networkMode;
}

void ProjectSpacesManager::setNetworkMode(bool on)
{
   std::lock_guard<std::mutex> guard(state().lock);
   state().networkMode = on;
}

void ProjectSpacesManager::netLogout()
{
   Journal::record("ProjectSpacesManager::netLogout");
}

LightweightString<wchar_t> ProjectSpacesManager::getCurrentNetworkLobbyName()
{
   std::lock_guard<std::mutex> guard(state().lock);
   return state().lobbyName;
}

void ProjectSpacesManager::setCurrentNetworkLobbyName(const LightweightString<wchar_t>& name)
{
   std::lock_guard<std::mutex> guard(state().lock);
   state().lobbyName = name;
}

void ProjectSpacesManager::mountUserMaterialDrives(const LightweightString<wchar_t>& user)
{
   Journal::record("ProjectSpacesManager::mountUserMaterialDrives", {utf8(user)});
}
