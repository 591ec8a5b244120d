#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "edit/MountPointInfo.h"
#include "misc/UIString.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "outside/toolkit/DropDownButton.h"
#include "outside/toolkit/TreeView.h"
#include "outside/toolkit/WidgetCallback.h"

#include <map>
#include <vector>

// The media spaces of a remote project space and their folders as a tree: first the custom
// locations (folders of the caller's own, such as "no media space"), then every media space
// the filter allows with its folders under it. Keys name folders: "custom:<n>" and
// "space:<uuid/path>". User-interface thread.
class EDITORPANELS_API MediaSpacesTreeView : public TreeView
{
public:
   // Which media spaces may be chosen.
   class iMediaSpaceFilter : public iObject
   {
   public:
      virtual bool isAllowed(const MountPointInfo& space) const = 0;
   };
   // What a remote project space offers the tree: its media spaces, and the folders in a
   // folder of one.
   class iMediaSpaceSource
   {
   public:
      virtual ~iMediaSpaceSource() = default;
      virtual std::vector<MountPointInfo> getMediaDrives() const = 0;
      virtual std::vector<MediaSpaceFolder> getMediaSpaceFolders(const MediaSpaceFolder& parent) const = 0;
   };
   struct CustomLocation
   {
      MediaSpaceFolder folder;
      UIString text;
   };

   class InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs() = default;
      InitArgs(int width, int height) : GlobCreationInfo(width, height) {}
      iRemoteProjectSpace* space = nullptr;
      Zb::Ptr<iMediaSpaceFilter> filter;
      std::vector<CustomLocation> customLocations;
   };

   explicit MediaSpacesTreeView(const InitArgs& args);

   // The folder an item stands for; the empty folder for an unknown key.
   MediaSpaceFolder getFolder(const LightweightString<wchar_t>& key) const;
   // The text shown for a folder: a custom location's text, "space" or "space/path".
   static LightweightString<wchar_t> displayText(const MediaSpaceFolder& folder, const std::vector<CustomLocation>& custom);

private:
   std::map<LightweightString<wchar_t>, MediaSpaceFolder> folders_;
};

// A drop-down button that shows the chosen media-space folder and drops the tree down; a pick
// in the tree becomes the selection, tells the callback and takes the tree away.
class EDITORPANELS_API DropDownMediaSpacesButton : public DropDownButton<MediaSpacesTreeView>
{
public:
   class EDITORPANELS_API InitArgs : public DropDownButtonInitArgs
   {
   public:
      // A button for the space, starting at `folder`, reporting choices to `callback`,
      // offering what `filter` allows.
      InitArgs(iRemoteProjectSpace* space, const MediaSpaceFolder& folder, const WidgetCallback& callback,
               const Zb::Ptr<MediaSpacesTreeView::iMediaSpaceFilter>& filter, int width, int height);
      iRemoteProjectSpace* space = nullptr;
      MediaSpaceFolder folder;
      WidgetCallback callback;
      Zb::Ptr<MediaSpacesTreeView::iMediaSpaceFilter> filter;
   };

   explicit DropDownMediaSpacesButton(const InitArgs& args);
   ~DropDownMediaSpacesButton() override;

   const MediaSpaceFolder& getSelectedPath() const { return selected_; }
   // Shows the folder as chosen; the callback is not told.
   void setSelectedPath(const MediaSpaceFolder& folder);
   void setCustomLocations(const std::vector<MediaSpacesTreeView::CustomLocation>& locations);
   const std::vector<MediaSpacesTreeView::CustomLocation>& getCustomLocations() const { return custom_; }
   // The user's pick of a folder, as a click in the tree makes it.
   void choose(const MediaSpaceFolder& folder);

protected:
   MediaSpacesTreeView* generateDropDown() override;

private:
   int handleTreeEvent(const NotifyMsg&);
   void showSelection();

   iRemoteProjectSpace* space_;
   Zb::Ptr<MediaSpacesTreeView::iMediaSpaceFilter> filter_;
   WidgetCallback callback_;
   MediaSpaceFolder selected_;
   std::vector<MediaSpacesTreeView::CustomLocation> custom_;
   LightweightString<wchar_t> lastKey_;
};
