#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/MenuData.h"
#include "outside/toolkit/ScrollListGridViewItemBase.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/UifStd.h"

#include <vector>

class iHostImage;

// One tile of the project browser's grid: the project's thumbnail, its name as the title
// (which the user may edit to rename the project), an access label, a tool-tip with the
// project's details and a menu of the project's rooms and actions. A tile whose summary
// has cookie kind 'I' is blank: it fills a row, draws no picture, is inactive and has no
// menu. The tile's check-box state is its selection. User-interface thread only.
class PROJECT_API ProjectTile : public ScrollListGridViewItemBase
{
public:
   class PROJECT_API InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs(const Zb::ProjectSummary& summary, unsigned short width, unsigned short height);
      Zb::ProjectSummary summary;
   };

   // Sent to the parent, with the renamed project's summary, once a rename is stored.
   static const char* const renamedMsg; // "ProjectRenamedMsg"

   // Standard widgets the tile asks for: 32 a fixed title, 64 an editable title, 128 a menu button.
   enum eWidgetFlags
   {
      eTitle = 32,
      eEditableTitle = 64,
      eMenuButton = 128
   };

   explicit ProjectTile(const InitArgs& args);
   ~ProjectTile() override;

   // Size rules, in unsigned 16-bit arithmetic: the picture keeps 16:9.
   static unsigned short calcWidth(unsigned short height);
   static unsigned short calcHeight(unsigned short width);
   static unsigned short calcTitleHeight();
   // The bottom of the row the name, the access label and the menu button sit in (own
   // coordinates, y up): just above the tile's frames.
   static int titleRowBottom();
   static unsigned short calcBorderSize();

   const Zb::ProjectSummary& getSummary() const { return summary_; }
   // Replaces the summary and asks for a redraw.
   void setProjectDetails(const Zb::ProjectSummary& summary);

   // The standard widgets chosen at construction (eWidgetFlags), and whether the menu
   // button shows now.
   int widgetFlags() const { return flags_; }
   bool isMenuButtonShown() const;
   // The access label, or null when none is shown.
   TextLabel* getStatusLabel() const { return statusLabel_.get(); }
   // The thumbnail drawn, null until the thumbnail manager had one.
   const Zb::Ptr<iHostImage>& getImage() const { return image_; }
   // The picture rectangle (own coordinates, top-down from the tile's top-left).
   Zb::Rectangle<int> pictureRect() const;

   // Glob
   LightweightString<wchar_t> contextString(int x, int y, CanvasClient* client = nullptr) const override;
   void draw() override;
   int handleEvent(Event& event) override;

   virtual void setPalette(const Palette& palette);
   const Palette& getPalette() const { return palette_; }
   virtual void drawBackground();
   virtual void drawWidgets();
   // Fills the tile's menu; leaves it empty when the tile offers none.
   virtual void reviewMenu(MenuData& menu);
   // Carries out the menu entry the user chose.
   void chooseMenuItem(const MenuItem& item);
   // Shows the tile's menu with its top-left at a root point (bottom-up); null when the
   // tile offers none. A right click, or a click on the menu button, opens it.
   Glob* openMenu(const XY<int>& rootPoint);
   Glob* getOpenMenu() const { return menu_.get(); }
   // The menu button's rectangle, own coordinates, y up (x0 left, y0 bottom).
   Zb::Rectangle<int> menuButtonRect() const;
   // "RestoreEditsMsg" and "DestroyProjectMsg": 1 handled, else 0.
   virtual int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   // The user has edited the title: the project takes the new name (an empty one is refused,
   // as is one the project's summary cannot be written with), and the parent hears of it.
   virtual void handleTitleChange(const LightweightString<wchar_t>& title);
   // An editable title: a click on the name of the selected tile puts a text box over it
   // holding the keyboard; Return renames, Escape leaves the name as it was.
   TextBox* beginRename();
   TextBox* getTitleEditor() const { return titleEditor_.get(); }
   virtual int calcMaxTitleWidgetWidth() const;

   // The thumbnail manager's notice: asks for a redraw.
   int handlePreviewGenerated(const NotifyMsg& message);

   // Menu callbacks.
   int newRoom(const NotifyMsg& message);
   int loadRoom(const NotifyMsg& message);
   int showCustomMetadata(const NotifyMsg& message);
   int setCustomMetadata(const NotifyMsg& message);
   int revealProjectLocation(const NotifyMsg& message);

private:
   bool isBlank() const;
   void endRename(bool keep);
   // The custom fields from the project folder when the summary has none.
   void loadCustomFields();
   void sendLoadRoom(const LightweightString<wchar_t>& roomPath, bool newRoom);

   GlobHandle<TextLabel> statusLabel_;
   Zb::Ptr<iHostImage> image_;
   Zb::ProjectSummary summary_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
   GlobHandle<Glob> editRecoveryPanel_;
   GlobHandle<Glob> customMetadataPanel_;
   GlobHandle<Glob> menu_;
   GlobHandle<TextBox> titleEditor_;
   // What held the keyboard when the title was opened for editing.
   GlobHandle<Glob> focusBeforeRename_;
   Palette palette_;
   int flags_ = 0;
   bool menuButtonHidden_ = false;
   bool pointerInside_ = false;
   // The tile was selected when the left button went down: a click on its name renames.
   bool selectedAtPress_ = false;
   // A thumbnail has been asked for and has not arrived: not asked again at each redraw.
   bool thumbRequested_ = false;
};
