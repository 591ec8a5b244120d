/*
 * Answers a media space tree's queries from memory: a test adds spaces through addSpace and fills
 * the public locations map itself, and the const getters read only what was put there.
 */
#pragma once

#include "edit/MountPointInfo.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/editorpanels/MediaSpacesTreeView.h"
#include "outside/utility/Cookie.h"

#include <map>
#include <utility>
#include <vector>

namespace ZbTest {

// A remote project space of the test's own: its media spaces and each item's locations.
class TestRemoteSpace : public iRemoteProjectSpace, public MediaSpacesTreeView::iMediaSpaceSource
{
public:
   void addSpace(const wchar_t* uuid, const wchar_t* name, MountPointInfo::eAccessibility kind)
   {
      MountPointInfo space;
      space.args_.uuid_ = uuid;
      space.args_.name_ = name;
      space.accessibility_ = kind;
      spaces_.push_back(space);
   }
   std::vector<MountPointInfo> getMediaDrives() const override { return spaces_; }
   std::vector<MediaSpaceFolder> getMediaSpaceFolders(const MediaSpaceFolder& parent) const override
   {
      // Any parent gets this one folder, so the answer is never empty and a walk that descends
      // until no folders remain would not end.
      return {MediaSpaceFolder(parent.getUUID(), parent.getName(), L"Shoots")};
   }
   std::vector<LightweightString<wchar_t>> getFileLocations(const Cookie& item, int32_t accessibility) const override
   {
      std::vector<LightweightString<wchar_t>> out;
      const auto found = locations_.find(item);
      if (found != locations_.end())
         for (const auto& [kind, path] : found->second)
            if (accessibility == 0 || kind == accessibility)
               out.push_back(path);
      return out;
   }
   std::vector<MountPointInfo> spaces_;
   std::map<Cookie, std::vector<std::pair<int, LightweightString<wchar_t>>>> locations_;
};

} // namespace ZbTest
