#pragma once

#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "Zb/Notifier.h"
#include "Zb/NotifyMsg.h"
#include "misc/IdStamp.h"
#include "outside/editing/Vob.h"
#include "outside/editorpanels/Tools.h"
#include "outside/toolkit/SpaceDivider.h"
#include "project/layouts/FixedViewer.h"

#include <vector>

class FixedAudioMixer;
class Splitter;

// The effect settings pane of the VFX and Audio pages: the effects of one track of a view's
// edit, with the video tools underneath while the shared preference "Show video tools" is on
// (a pane without flag 1 makes them only when the preference turns on while it exists).
// Closing the tools ("RemoveChild" from them) turns the preference off for every pane.
class PROJECT_API FixedEffectSettingsPanel : public SpaceDivider
{
public:
   class PROJECT_API InitArgs : public SpaceDivider::InitArgs
   {
   public:
      // Flag 1: the video effects, with the video tools allowed.
      InitArgs(const Zb::Ptr<Vob>& vob, const IdStamp& track, unsigned flags);
      IdStamp track;
      unsigned flags = 0;
      Zb::Ptr<Vob> vob;
   };

   class PROJECT_API EffectPanel : public CompoundEffectPanel
   {
   public:
      explicit EffectPanel(const CompoundEffectPanel::InitArgs& args);
      ~EffectPanel() override;
   };

   explicit FixedEffectSettingsPanel(const InitArgs& args);
   ~FixedEffectSettingsPanel() override;

   EffectPanel* getEffectPanel() const { return effectPanel_; }
   // Null while no tools show.
   Glob* getVideoTools() const { return videoTools_; }

   // Makes the video tools: the legacy ones when the global configuration's
   // "ShowLegacyScopes" is 1 or "Behaviour : Advanced video tools" (default true) is off, as
   // decided by the first tools made in the process.
   void makeVideoToolsPanel();
   // The preference's listener, on the user-interface thread: tools made or removed to match.
   int toggleVideoTools(const NotifyMsg& message);
   // The tools' removal turns the preference off (1); other messages go to the divider.
   int handleEvent(Event& event) override;
   // The next tools made decide legacy or not again (the choice is otherwise kept for the
   // process).
   static void forgetVideoToolsChoice();

protected:
   // The effect panel over the tools (at their own height) and the bar between them; the
   // effect panel alone without tools. Heights stop at 0.
   void resized() override;

private:
   void relayout();

   EffectPanel* effectPanel_ = nullptr;
   Glob* videoTools_ = nullptr;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
};

// The viewer of the Audio page: a fixed viewer with the audio mixer docked at its right,
// behind a standing bar that the user drags to share the width. The picture keeps at least
// 20 row heights, even when that makes the mixer narrower than its least width.
class PROJECT_API FixedAudioViewer : public FixedViewer
{
public:
   explicit FixedAudioViewer(const FixedViewer::InitArgs& args);
   ~FixedAudioViewer() override;

   FixedAudioMixer* getMixer() const { return mixer_; }
   Splitter* getSplitter() const { return splitter_; }

   // The viewer's picture area, less the mixer, the bar and the border on the right.
   Zb::Rectangle<int> getAreaForImages() const override;
   // 20 row heights.
   static unsigned short getMinImageWidth();
   // 20 row heights and the mixer's least width; no least height.
   XY<int> calcMinSize() const;
   // The bar's events: a move (type 0) resizes the mixer to end at the pointer, within its
   // least and greatest widths; others change nothing.
   int handleSplitter(const NotifyMsg& message);

protected:
   void resized() override;

private:
   FixedAudioMixer* mixer_ = nullptr;
   Splitter* splitter_ = nullptr;
};
