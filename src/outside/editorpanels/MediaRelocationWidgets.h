#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/importexport/Exportable.h"
#include "outside/importexport/MediaDrive.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/TitleMenuButton.h"

namespace ZbExport {

// The selected items of a cookie container widget, read at each call; none once the
// container has gone or when there is none.
class EDITORPANELS_API GlobSource : public iExportable
{
public:
   explicit GlobSource(Glob* container);
   std::vector<AssetReference> getAssets() const override;

private:
   GlobHandle<> container_;
};

} // namespace ZbExport

// The items to act on, with a choice of source: entry 0 the exportable's items (no drive),
// further entries the media locations, in DiskManager row order.
class EDITORPANELS_API ExportableItems : public Glob
{
public:
   struct Opts
   {
      Opts(const UIString& title, int width, int rowHeight) : title(title), width(width), rowHeight(rowHeight) {}
      UIString title;
      int width;
      int rowHeight;
      Zb::Ptr<iExportable> exportable;
      // Offer the media locations as sources.
      bool offerDrives = false;
      Glob* parent = nullptr;
   };

   explicit ExportableItems(const Opts& opts);
   ~ExportableItems() override;

   const Zb::Ptr<iExportable>& getSource() const { return source_; }
   // kNoDrive while the items are the source.
   DriveId getSelectedDrive() const;
   TitleMenuButton* getSourceMenu() const { return menu_; }

private:
   Zb::Ptr<iExportable> source_;
   TitleMenuButton* menu_ = nullptr;
};

// A titled choice of media location (DiskManager's, in row order), optionally led by an
// automatic choice. A choice goes on to the parent as the menu's choice message
// (DropDownMenuButton::dropDownMenuButtonMsg) with this widget as the sender.
class EDITORPANELS_API TitledDiskButton : public Glob
{
public:
   class EDITORPANELS_API InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs(const UIString& title, unsigned short width, unsigned short height);
      UIString title;
   };

   explicit TitledDiskButton(const InitArgs& args);
   ~TitledDiskButton() override;

   // Drops or restores the leading automatic entry; nothing is selected afterwards.
   void setAllowAuto(bool allow);
   // The chosen location; kNoDrive when none (or the automatic entry) is chosen.
   DriveId getCurrentDrive() const;
   // Selects the location with that identifier (no message); kNoDrive or an identifier of
   // no location leaves the selection as it is.
   void setCurrentDrive(DriveId drive);
   TitleMenuButton* getMenu() const { return menu_; }

   int handleEvent(Event& event) override;

private:
   void fill();

   TitleMenuButton* menu_ = nullptr;
   bool allowAuto_ = true;
};
