/*
 * Lays out two panes that divide their space between a main view and a tool: effect settings above
 * video tools, and a viewer's picture beside an audio mixer. In the settings pane a shared
 * preference decides whether the tools exist: a close request only writes it, and the listener
 * then builds or removes them and lays out again. In the viewer the mixer's current width holds
 * the split: dragging the bar changes that width, and resized() places everything else from it.
 */
#include "project/layouts/FixedEffectPanes.h"

#include "Zb/Callback.h"
#include "outside/editorpanels/Viewers.h"
#include "outside/toolkit/ImageButton.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Splitter.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"

#include <algorithm>
#include <optional>

namespace {

constexpr const char* kShowVideoTools = "Show video tools";

// Sizes are 16-bit in the layout: a difference that would go below 0 stops there.
int less(int a, int b)
{
   return std::max(0, a - b);
}

// Empty until the first question, then shared by every settings pane until
// forgetVideoToolsChoice() empties it.
std::optional<bool>& legacyToolsChoice()
{
   static std::optional<bool> choice;
   return choice;
}

bool showLegacyTools()
{
   std::optional<bool>& choice = legacyToolsChoice();
   // A config value of 1 picks the legacy tools whatever the preference says; otherwise they
   // appear only when the advanced tools are switched off.
   if (!choice)
      choice = config_int("ShowLegacyScopes", 0) == 1 || !prefs().getPreference("Behaviour : Advanced video tools", true);
   return *choice;
}

int minImageWidth()
{
   // Tied to the row height, so it scales with it: rows of 24 give 480.
   return 20 * UifStd::getRowHeight();
}

} // namespace

// Effect settings ------------------------------------------------------------------------------

FixedEffectSettingsPanel::InitArgs::InitArgs(const Zb::Ptr<Vob>& vob_, const IdStamp& track_, unsigned flags_)
   : SpaceDivider::InitArgs(0, 0, eStacked), track(track_), flags(flags_), vob(vob_)
{
}

FixedEffectSettingsPanel::EffectPanel::EffectPanel(const CompoundEffectPanel::InitArgs& args) : CompoundEffectPanel(args)
{
}

FixedEffectSettingsPanel::EffectPanel::~EffectPanel() = default;

FixedEffectSettingsPanel::FixedEffectSettingsPanel(const InitArgs& args) : SpaceDivider(args)
{
   setIdString("FixedEffectSettingsPanel");
   CompoundEffectPanel::InitArgs effects(args.vob, args.track, args.flags);
   effects.config = args.config;
   effectPanel_ = createWidget1<EffectPanel>(effects);
   if ((args.flags & 1) && prefs().getPreference(kShowVideoTools, false))
      makeVideoToolsPanel();
   relayout();
   // Listening starts once the effect panel exists, since the callback lays it out.
   guards_.push_back(
      prefs().addListener(makeUIThreadCallback(this, &FixedEffectSettingsPanel::toggleVideoTools, true), kShowVideoTools));
}

FixedEffectSettingsPanel::~FixedEffectSettingsPanel()
{
   // Runs before members and bases are destroyed, so no preference change is delivered to a
   // half-dismantled pane.
   guards_.clear();
}

void FixedEffectSettingsPanel::forgetVideoToolsChoice()
{
   // Tools already on show stay as they are; the next makeVideoToolsPanel() reads the settings
   // afresh.
   legacyToolsChoice().reset();
}

void FixedEffectSettingsPanel::makeVideoToolsPanel()
{
   if (showLegacyTools())
      videoTools_ = createWidget2<VideoToolsPanel>(VideoToolsPanel::InitArgs(width()));
   else
      videoTools_ = createWidget2<VideoAnalysesPanel>(VideoAnalysesPanel::InitArgs());
   // The divider fitted the new tools to its lower pane: they keep the height they were made
   // with, and the pane is laid out around them.
   videoTools_->resize(videoTools_->width(), videoTools_->creationInfo().height);
   relayout();
}

int FixedEffectSettingsPanel::toggleVideoTools(const NotifyMsg&)
{
   // Works from the preference's present value, not from the message, so a repeated notification
   // builds or removes nothing twice.
   const bool show = prefs().getPreference(kShowVideoTools, false);
   if (show && !videoTools_) {
      makeVideoToolsPanel();
   } else if (!show && videoTools_) {
      removeWidget(videoTools_, true);
      // relayout() tests this pointer to decide between one pane and two, so it must be null
      // before that call.
      videoTools_ = nullptr;
   }
   relayout();
   redraw();
   return 0;
}

int FixedEffectSettingsPanel::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent && event.message_ == VideoScopesPanelBase::removeChildMsg && videoTools_ &&
       event.sender_ == videoTools_) {
      // Every listening pane, this one too, takes its tools away.
      prefs().setSharedPreference(kShowVideoTools, false);
      return 1;
   }
   return SpaceDivider::handleEvent(event);
}

void FixedEffectSettingsPanel::resized()
{
   // Names StandardPanel directly, because relayout() alone divides the space here.
   StandardPanel::resized();
   relayout();
}

void FixedEffectSettingsPanel::relayout()
{
   // A resize can arrive before the effect panel has been made.
   if (!effectPanel_)
      return;
   const int w = width(), h = height();
   Splitter* bar = getSplitter();
   if (videoTools_) {
      const int tools = videoTools_->height();
      const int t = Splitter::calcThickness();
      effectPanel_->resize(w, less(h, tools + t));
      // y runs upwards, so the effect panel is hung from the top by its resulting height. With h
      // 600, tools 150 and a bar of 8 it gets 442 and sits at 158; the bar fills 150 to 158 and
      // the tools lie below.
      effectPanel_->setPos(0, less(h, effectPanel_->height()));
      videoTools_->resize(effectPanel_->width(), tools);
      videoTools_->setPos(0, 0);
      if (bar) {
         bar->setPos(0, tools);
         bar->resize(w, t);
         bar->setVisible(true);
      }
   } else {
      effectPanel_->resize(w, h);
      effectPanel_->setPos(0, 0);
      if (bar)
         bar->setVisible(false);
   }
   // The effect panel may not go as narrow as asked: the pane takes its width.
   if (effectPanel_->width() != w)
      Glob::resize(effectPanel_->width(), h);
}

// Audio viewer ---------------------------------------------------------------------------------

FixedAudioViewer::FixedAudioViewer(const FixedViewer::InitArgs& args) : FixedViewer(args)
{
   setIdString("FixedAudioViewer");
   const Zb::Rectangle<int> area = getUserArea();
   const int gap = UifStd::getWidgetGap();
   mixer_ = createChild<FixedAudioMixer>(FixedAudioMixer::InitArgs(StandardPanel::InitArgs(), Zb::Ptr<Vob>(getVob()), 3),
                                         Glob::UserBottomRight(0, 0));
   // Made after the mixer, whose left edge gives the starting position.
   splitter_ = createChild<Splitter>(
      Splitter::InitArgs(1, std::abs(area.y1 - area.y0),
                         Zb::Ptr<iCallbackBase<int, NotifyMsg>>(
                            new MethodCallback<FixedAudioViewer, NotifyMsg, int>(this, &FixedAudioViewer::handleSplitter))),
      Glob::BottomLeft(less(mixer_->xpos(), gap + Splitter::calcThickness()), area.y0));
   splitter_->setMoveStep(1);
   splitter_->setReportMoves(1);
   resized();
}

FixedAudioViewer::~FixedAudioViewer() = default;

unsigned short FixedAudioViewer::getMinImageWidth()
{
   return static_cast<unsigned short>(minImageWidth());
}

XY<int> FixedAudioViewer::calcMinSize() const
{
   return XY<int>(minImageWidth() + (mixer_ ? mixer_->getMinWidth() : 0), 0);
}

Zb::Rectangle<int> FixedAudioViewer::getAreaForImages() const
{
   Zb::Rectangle<int> area = FixedViewer::getAreaForImages();
   // The picture gives up the mixer, the bar and the border on its right: 300, 8 and 2 turn a
   // right edge of 800 into 490. The clamp below leaves an empty area, not an inverted one, when
   // there is too little room.
   const int right = (mixer_ ? mixer_->width() : 0) + Splitter::calcThickness() + getBorder().getSize();
   area.x1 = std::max(area.x0, area.x1 - right);
   return area;
}

int FixedAudioViewer::handleSplitter(const NotifyMsg& message)
{
   const Zb::Ptr<Splitter::Event> event = message.getData<Splitter::Event>();
   if (!event || event->type_ != Splitter::Event::eMove || !mixer_)
      return 0;
   const int w = width();
   // The bar's position becomes an offset from the viewer's left edge; anything further left
   // counts as 0.
   const int offset = std::clamp(event->position_ - getX(), 0, 0xFFFF);
   // The mixer takes what lies right of the bar's middle: width 1000, offset 700 and a bar of 8
   // give 296.
   int result = less(w, offset + Splitter::calcThickness() / 2);
   // The least width wins over the greatest.
   result = std::min(result, mixer_->getMaxWidth());
   if (mixer_->getMinWidth() > result)
      result = mixer_->getMinWidth();
   if (result == mixer_->width())
      return 0;
   // The picture keeps its least width before the mixer keeps its own.
   if (w - result < minImageWidth())
      result = less(w, minImageWidth());
   // This width is the only record of the drag; resized() starts from it.
   mixer_->resize(result, mixer_->height());
   resized();
   redraw();
   return 0;
}

void FixedAudioViewer::resized()
{
   FixedViewer::resized();
   // The base class may resize the viewer before both children exist.
   if (!mixer_ || !splitter_)
      return;
   const int w = width();
   // Narrowing for a small viewer is not undone when it grows, as the next pass starts from the
   // width it finds.
   int mixerWidth = mixer_->width();
   if (w - mixerWidth < minImageWidth())
      mixerWidth = less(w, minImageWidth());
   const Zb::Rectangle<int> area = getUserArea();
   const int userHeight = std::abs(area.y1 - area.y0);
   const int gap = UifStd::getWidgetGap();
   mixer_->resize(mixerWidth, userHeight);
   // Placement runs from right to left, each item from its neighbour's resulting position. With a
   // right edge of 1000, a mixer of 300, a gap of 4 and a bar of 8, the mixer starts at 700 and
   // the bar at 688.
   mixer_->setPos(area.x1 - mixer_->width(), area.y0);
   splitter_->resize(splitter_->width(), userHeight);
   splitter_->setPos(mixer_->xpos() - gap - splitter_->width(), area.y0);
   // The undo and redo buttons sit left of the bar, along the bottom.
   if (Button* redo = getRedoButton()) {
      redo->setPos(splitter_->xpos() - gap - redo->width(), area.y0);
      if (Button* undo = getUndoButton())
         undo->setPos(redo->xpos() - gap - undo->width(), area.y0);
   }
   // Equal limits leave the mixer one possible width, so there is nothing to drag.
   splitter_->setActive(mixer_->getMaxWidth() != mixer_->getMinWidth());
}
