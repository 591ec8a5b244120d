#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/WidgetCallback.h"

class Button;

#include <vector>

// A browser of a real folder: it lists the folder's entries and lets the user pick one,
// by name in the folder or by a path typed into its path field (Return picks it). Its
// choose button hands the pick to the owner's callback (fileBrowserSelectedMsg); the
// owner reads it with getSelectedFileW and deletes the browser.
class TOOLKIT_API FileBrowserBase : public StandardPanel
{
public:
   static constexpr const char* fileBrowserSelectedMsg = "FileBrowserSelectedMsg";

   class TOOLKIT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(const LightweightString<wchar_t>& folder, const WidgetCallback& callback, int width, int height);
      LightweightString<wchar_t> folder;
      WidgetCallback callback;
   };

   explicit FileBrowserBase(const InitArgs& args);
   ~FileBrowserBase() override;

   // The folder shown, ending in a separator.
   const LightweightString<wchar_t>& getFolder() const { return folder_; }
   // Shows a folder; false, showing nothing, when it is no folder.
   bool setFolder(const LightweightString<wchar_t>& folder);
   // Shows the folder above the one shown (the "Up" button); false at the root.
   bool goUp();
   // The names of the folder's files and folders, sorted.
   const std::vector<LightweightString<wchar_t>>& getEntries() const { return entries_; }

   // Picks a path: a name of the folder's entries or a whole path. False, and nothing is
   // picked, when nothing is there.
   bool setSelectedFileW(const LightweightString<wchar_t>& path);
   LightweightString<wchar_t> getSelectedFileW() const { return selected_; }
   // Hands the pick to the owner; nothing without one.
   void choose();
   // A click on an entry picks it; a double click opens a folder or chooses a file.
   int handleEvent(Event& event) override;
   // The panel, its path, the list of entries (the pick highlighted) and its buttons.
   void draw() override;
   // The index of the entry shown at an own point; -1 for none.
   int entryAt(const XY<int>& local) const;

protected:
   // Whether the browser lists and lets the user pick an entry (a folder or a file); every
   // entry here.
   virtual bool accepts(const LightweightString<wchar_t>& path, bool isFolder) const;

private:
   Zb::Rectangle<int> listRect() const;
   int handlePathEntered(const NotifyMsg& message);
   int handleChoose(const NotifyMsg& message);
   int handleCancel(const NotifyMsg& message);
   int handleUp(const NotifyMsg& message);

   WidgetCallback callback_;
   LightweightString<wchar_t> folder_;
   std::vector<LightweightString<wchar_t>> entries_;
   LightweightString<wchar_t> selected_;
   TextBox* path_ = nullptr;
   Button* up_ = nullptr;
};

// The editor's file browser.
class TOOLKIT_API FileBrowser : public FileBrowserBase
{
public:
   using FileBrowserBase::FileBrowserBase;
   ~FileBrowser() override;
};
