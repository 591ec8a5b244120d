#pragma once

#include "OS/ZbExport.h"
#include "outside/editorpanels/MetadataPanels.h"
#include "outside/editorpanels/Timeline.h"

class Event;

// The timelines of the docked pages: docked into their panes, never resized by the user,
// with the settings button on the ruler's row. The display options are getFlags().
class PROJECT_API FixedTimeLine : public StripView
{
public:
   class PROJECT_API InitArgs : public StripView::InitArgs
   {
   public:
      InitArgs() = default;
      explicit InitArgs(const EditGlob::InitArgs& args) : StripView::InitArgs(args) {}
   };

   explicit FixedTimeLine(const InitArgs& args);
   explicit FixedTimeLine(const GlobCreationInfo& info);
   ~FixedTimeLine() override;

   // 0x301, with the track-sync bit 0x80 while the preference "Behaviour : Track sync" is
   // true (its default).
   static unsigned getFlags();
   // The toolkit's creator: the record's "DisplayOptions" becomes getFlags(), then a
   // FixedTimeLine is built from it.
   static Glob* create(GlobCreationInfo* info);

   // The face less the border on all four sides (the settings button's place included).
   Zb::Rectangle<int> getUserArea() const override;

private:
   void init();
};

// The record timeline of the Edit page: audio levels are not edited there.
class PROJECT_API FixedEditTimeLine : public FixedTimeLine
{
public:
   explicit FixedEditTimeLine(const FixedTimeLine::InitArgs& args);
   ~FixedEditTimeLine() override;
};

class PROJECT_API FixedVFXTimeLine : public FixedTimeLine
{
public:
   class PROJECT_API InitArgs : public FixedTimeLine::InitArgs
   {
   public:
      using FixedTimeLine::InitArgs::InitArgs;
   };
   explicit FixedVFXTimeLine(const InitArgs& args);
   ~FixedVFXTimeLine() override;
};

class PROJECT_API FixedAudioTimeLine : public FixedTimeLine
{
public:
   class PROJECT_API InitArgs : public FixedTimeLine::InitArgs
   {
   public:
      using FixedTimeLine::InitArgs::InitArgs;
   };
   explicit FixedAudioTimeLine(const InitArgs& args);
   ~FixedAudioTimeLine() override;
};

// The timeline of one view beside a file card, made by type name ("FileCardTimeLine", its
// settings naming the view by "VOBID"). It never shows track sync, has no border and follows
// its edit's log type.
class PROJECT_API FileCardTimeLine : public StripView
{
public:
   class PROJECT_API InitArgs : public StripView::InitArgs
   {
   public:
      InitArgs() = default;
      explicit InitArgs(const EditGlob::InitArgs& args) : StripView::InitArgs(args) {}
   };

   explicit FileCardTimeLine(const InitArgs& args);
   ~FileCardTimeLine() override;

   // The creator registered for the type name: null when "VOBID" names no existing view.
   static Glob* create(GlobCreationInfo* info);

   int minWidth() const override;
   // 2 for a shot (a clip of recorded material), else 0.
   int getAutoMinimiseStateForCurrentEdit() const override;
   // A change that exchanged or retyped the edit (flag 0x20) sets strip value B again before
   // the strip view hears it.
   void handleModifications(const EditModifications& edits, const VobModification& vobModification) override;
   // One item: the timeline's appearance (text 11320 and an ellipsis), under title 13923.
   void reviewMenu(const Event* event) override;
   int showSettings(const NotifyMsg& message);

private:
   void setStripValueBFromLogType();
};

// The metadata panes of the preview panels: never smaller than ten rows each way.
class PROJECT_API FixedLogMetadataPanel : public LogMetadataPanel
{
public:
   explicit FixedLogMetadataPanel(const LogMetadataPanel::InitArgs& args);
   ~FixedLogMetadataPanel() override;
};

class PROJECT_API FixedDocumentMetadataPanel : public DocumentMetadataPanel
{
public:
   explicit FixedDocumentMetadataPanel(const DocumentMetadataPanel::InitArgs& args);
   ~FixedDocumentMetadataPanel() override;
};
