/*
 * Shows media spaces and their folders in a tree, and provides a button that drops that tree down.
 * The tree files each row's folder in folders_ under the row's own key, so a selected key leads
 * back to a folder. The button keeps the space, filter, custom locations and selection, and hands
 * the first three to each new tree. A pick returns through handleTreeEvent to choose, which
 * updates the button and then tells the callback.
 */
#include "outside/editorpanels/MediaSpacesTreeView.h"

#include "Zb/Callback.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/StringConversion.h"

MediaSpacesTreeView::MediaSpacesTreeView(const InitArgs& args) : TreeView(args)
{
   setIdString("MediaSpacesTreeView");
   for (size_t i = 0; i < args.customLocations.size(); ++i) {
      // The index keeps two custom locations with the same folder apart, and the prefix keeps them
      // clear of the "space:" keys.
      const LightweightString<wchar_t> key = LightweightString<wchar_t>(L"custom:") + Zb::WStringFromInteger(int64_t(i));
      folders_[key] = args.customLocations[i].folder;
      addItem(key, args.customLocations[i].text);
   }
   // A null space, or one that does not offer this interface, leaves the tree with its custom rows
   // alone.
   const auto* source = dynamic_cast<const iMediaSpaceSource*>(args.space);
   if (!source)
      return;
   for (const MountPointInfo& space : source->getMediaDrives()) {
      // Removed spaces are dropped before the filter is asked; without a filter the rest are all
      // shown.
      if (space.removed_ || (args.filter && !args.filter->isAllowed(space)))
         continue;
      const MediaSpaceFolder root(space.args_.uuid_, space.args_.name_);
      const LightweightString<wchar_t> key = LightweightString<wchar_t>(L"space:") + root.asPath();
      folders_[key] = root;
      addItem(key, UIString(space.args_.name_));
      // The source is asked about the root and not about each folder it returns, so deeper folders
      // appear just when the source lists them here.
      for (const MediaSpaceFolder& folder : source->getMediaSpaceFolders(root)) {
         const LightweightString<wchar_t> folderKey = LightweightString<wchar_t>(L"space:") + folder.asPath();
         folders_[folderKey] = folder;
         addItem(folderKey, UIString(folder.getPath()), 0, 1);
      }
   }
}

MediaSpaceFolder MediaSpacesTreeView::getFolder(const LightweightString<wchar_t>& key) const
{
   const auto found = folders_.find(key);
   return found == folders_.end() ? MediaSpaceFolder() : found->second;
}

LightweightString<wchar_t> MediaSpacesTreeView::displayText(const MediaSpaceFolder& folder,
                                                            const std::vector<CustomLocation>& custom)
{
   // Compared by identifier and path, not by name. This comes before the empty test so that a
   // custom location without an identifier still shows its text.
   for (const CustomLocation& location : custom)
      if (location.folder.getUUID() == folder.getUUID() && location.folder.getPath() == folder.getPath())
         return location.text.getString();
   if (folder.getUUID().empty())
      return LightweightString<wchar_t>();
   // A space without a name is shown by its identifier. Name "Media" with path "a/b" gives
   // "Media/a/b".
   const LightweightString<wchar_t> space = folder.getName().empty() ? folder.getUUID() : folder.getName();
   return folder.getPath().empty() ? space : space + L"/" + folder.getPath();
}

DropDownMediaSpacesButton::InitArgs::InitArgs(iRemoteProjectSpace* s, const MediaSpaceFolder& f, const WidgetCallback& c,
                                              const Zb::Ptr<MediaSpacesTreeView::iMediaSpaceFilter>& filt, int width, int height)
   : DropDownButtonInitArgs(UIString(), width, height), space(s), folder(f), callback(c), filter(filt)
{
}

DropDownMediaSpacesButton::DropDownMediaSpacesButton(const InitArgs& args)
   : DropDownButton<MediaSpacesTreeView>(args, MediaSpacesTreeView::InitArgs(args.width, 10 * TreeView::kItemHeight)),
     space_(args.space), filter_(args.filter), callback_(args.callback), selected_(args.folder)
{
   setIdString("DropDownMediaSpacesButton");
   showSelection();
}

DropDownMediaSpacesButton::~DropDownMediaSpacesButton() = default;

void DropDownMediaSpacesButton::setSelectedPath(const MediaSpaceFolder& folder)
{
   selected_ = folder;
   showSelection();
}

void DropDownMediaSpacesButton::setCustomLocations(const std::vector<MediaSpacesTreeView::CustomLocation>& locations)
{
   custom_ = locations;
   // The label is worked out again because the current selection may have gained or lost a custom
   // text.
   showSelection();
}

void DropDownMediaSpacesButton::showSelection()
{
   setLabel(UIString(MediaSpacesTreeView::displayText(selected_, custom_)));
}

void DropDownMediaSpacesButton::choose(const MediaSpaceFolder& folder)
{
   // Set before the callback runs, so an owner that calls getSelectedPath from it gets the new
   // folder.
   setSelectedPath(folder);
   // The sender is this button: its owner reads the choice from it.
   callback_.execute(Zb::Ptr<iObject>(new MediaSpaceFolder(folder)));
}

MediaSpacesTreeView* DropDownMediaSpacesButton::generateDropDown()
{
   // Filled in before the base class makes the tree, and at each drop, so changed custom locations
   // show the next time it opens.
   MediaSpacesTreeView::InitArgs& args = getDropDownInitArgs();
   args.space = space_;
   args.filter = filter_;
   args.customLocations = custom_;
   MediaSpacesTreeView* tree = DropDownButton<MediaSpacesTreeView>::generateDropDown();
   // Forgets the last pick, so the same folder can be chosen again in the new tree.
   lastKey_ = LightweightString<wchar_t>();
   tree->setCallback(WidgetCallback(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(
         new MethodCallback<DropDownMediaSpacesButton, NotifyMsg, int>(this, &DropDownMediaSpacesButton::handleTreeEvent)),
      LightweightString<char>()));
   return tree;
}

int DropDownMediaSpacesButton::handleTreeEvent(const NotifyMsg&)
{
   // The tree calls from inside its own event handling: it goes at the next turn.
   MediaSpacesTreeView* tree = getDropDown();
   // The tree outlives its pick until the deferred deletion, so a repeated notice for the same key
   // must not tell the callback twice.
   if (!tree || tree->getSelectedItemKey().empty() || tree->getSelectedItemKey() == lastKey_)
      return 0;
   lastKey_ = tree->getSelectedItemKey();
   // Copied out while the tree is still there; choose then works without it.
   const MediaSpaceFolder folder = tree->getFolder(lastKey_);
   GlobManager::requestDeletion(tree);
   choose(folder);
   return 0;
}
