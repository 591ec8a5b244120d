#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/editing/Vob.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/utility/Cookie.h"

#include <vector>

// The metadata of a view's edit in tabbed pages: the file card (the edit's name, type and
// length), its markers (one line each) and its associates. A client of its view: it shows
// whatever edit the view holds, drawn again when the view or its edit changes.
class EDITORPANELS_API LogMetadataPanel : public TabbedDialogue, public VobClient
{
public:
   class EDITORPANELS_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs() = default;
      // `panelFlags` and `metadataMode` say which pages and fields the editor offers; kept
      // here, the stand-in shows the same pages for all.
      InitArgs(int w, int h, int panelFlags, const Zb::Ptr<Vob>& vob, int metadataMode);
      int panelFlags = 0;
      Zb::Ptr<Vob> vob;
      int metadataMode = 0;
   };

   explicit LogMetadataPanel(const InitArgs& args);
   ~LogMetadataPanel() override;

   int getPanelFlags() const { return panelFlags_; }
   int getMetadataMode() const { return metadataMode_; }
   // The titles of the pages: the file card (13540), markers (10565) and associates (14282).
   static std::vector<UIString> pageTitles();

   // The tabs, then the current page's lines.
   void draw() override;

protected:
   // The tabs stay along the top edge, after a square of one row at the left that the owner
   // may put a button of its own in.
   void resized() override;
   // VobClient
   void vobChanged() override;
   void editChanged() override;

private:
   void placeTabs();

   int panelFlags_;
   int metadataMode_;
};

// The metadata of a document in one page: its name and description.
class EDITORPANELS_API DocumentMetadataPanel : public TabbedDialogue
{
public:
   class EDITORPANELS_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs() = default;
      InitArgs(int w, int h, const Cookie& document);
      Cookie document;
   };

   explicit DocumentMetadataPanel(const InitArgs& args);
   ~DocumentMetadataPanel() override;
   const Cookie& getDocument() const { return document_; }
   // Shows another document's metadata.
   void setAssetID(const Cookie& document)
   {
      document_ = document;
      redraw();
   }
   void draw() override;

private:
   Cookie document_;
};
