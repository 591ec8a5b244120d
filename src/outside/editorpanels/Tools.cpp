/*
 * Builds the centred command panels, the export panel and the framed mixer, effects and voice-over
 * panels, and answers many other entry points with a journal record alone. The set-up creators
 * hand a heading and a list of commands to commandsPanel, which lays out a CommandsPanel whose
 * buttons run those commands by name. The framed panels copy what they need from their creation
 * record when constructed, and the mixer and effects panels then draw from row heights and the
 * user area, holding no channel or effect data.
 */
#include "outside/editorpanels/Tools.h"

#include "outside/editorpanels/ImageViewClient.h"

#include "outside/toolkit/CommandButton.h"
#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/TabOrderManager.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/Journal.h"
#include "outside/utility/Localisation.h"

#include <algorithm>
#include <string>
#include <vector>

Toolbox::Toolbox(const configb&, int width, int height) : Glob(width, height)
{
   Journal::record("Toolbox::Toolbox", {std::to_string(width), std::to_string(height)});
}

void ExternalAppManagerPanel::registerTypes()
{
   Journal::record("ExternalAppManagerPanel::registerTypes");
}

void ExportPanel::registerTypes()
{
   Journal::record("ExportPanel::registerTypes");
   GlobManager::registerUiComponentType("Export", &ExportPanel::create, true);
}

// A null record is accepted. The size is fixed in row heights whatever the record says; only its
// placement is taken over.
Glob* ExportPanel::create(GlobCreationInfo* info)
{
   Journal::record("ExportPanel::create");
   StandardPanel::InitArgs args(24 * UifStd::getRowHeight(), 16 * UifStd::getRowHeight());
   if (info)
      args.placement = info->placement;
   // Covers both a missing record and one that names no placement, so the panel is centred on the
   // root in either case.
   if (!info || info->placement.kind == GlobPlacement::eNone)
      args.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
   auto* panel = new StandardPanel(args);
   panel->setIdString("Export");
   panel->setTitle(L"Export");
   panel->addStandardWidgets(1);
   return panel;
}

// The view may be null, which is recorded as an empty string. The preset is ignored, and callers
// must cope with the null result.
Glob* ExportMenuItems::showExportPanel(const ZbExport::Preset&, Glob* view)
{
   Journal::record("ExportMenuItems::showExportPanel", {view ? view->idstring().c_str() : ""});
   return nullptr;
}

// One tool has an image whose name differs from its own; for others the name is built, so "Abc"
// gives "Abc.png". Nothing checks here that such an image exists.
LightweightString<wchar_t> Toolbox::getToolIconSet(const LightweightString<char>& tool)
{
   if (tool == LightweightString<char>("ImportExportTool"))
      return L"Import.png";
   return Zb::WStringFromAscii(tool) + L".png";
}

void SharkGenerator::registerTypes()
{
   Journal::record("SharkGenerator::registerTypes");
}

void SoundMonitorPanel::registerTypes()
{
   Journal::record("SoundMonitorPanel::registerTypes");
}

void viewblok::registerTypes()
{
   Journal::record("viewblok::registerTypes");
}

namespace {

struct CommandEntry
{
   const wchar_t* label;
   const char* command;
};

// A titled panel with a close button and one button per entry, each running its command.
// The first button has the keyboard focus and Tab goes round the buttons, the close button
// last; Escape closes the panel as the close button does.
class CommandsPanel : public StandardPanel
{
public:
   // The focus is noted during construction, before commandsPanel moves it to the first stop;
   // later it would name one of the panel's own buttons.
   explicit CommandsPanel(const InitArgs& args) : StandardPanel(args), previousFocus_(get_kbd_focus()) {}
   // The widget that had the focus before the panel took it has it again.
   ~CommandsPanel() override
   {
      // Focus is handed back only if one of the panel's stops still holds it. If the user has
      // since moved to another widget, closing this panel must not pull the focus away.
      const std::vector<Glob*> stops = tabOrder_.getTabStops();
      const bool focusInside = std::any_of(stops.begin(), stops.end(), [](const Glob* stop) { return stop->hasKbdFocus(); });
      if (Glob* previous = previousFocus_.get(); previous && focusInside)
         previous->claimKbdFocus();
   }

   // Stops are appended, so the order of the calls is the order in which Tab visits them.
   void addTabStop(Glob* stop) { tabOrder_.addTabStopsFrom(stop, TabOrderManager::kAtEnd); }
   void focusFirstStop()
   {
      if (!tabOrder_.getTabStops().empty())
         tabOrder_.getTabStops().front()->claimKbdFocus();
   }
   int handleEvent(Event& event) override
   {
      // The tab order sees each event first; a non-zero result ends the handling, and anything
      // else goes on to the panel.
      if (const int taken = tabOrder_.handleEvent(event))
         return taken;
      return StandardPanel::handleEvent(event);
   }

private:
   GlobHandle<> previousFocus_;
   TabOrderManager tabOrder_;
};

// Shared builder of the set-up panels. Each widget is placed below the one before it, so the
// entries appear from top to bottom in list order. An empty list is allowed: the panel then shows
// just its heading, and the close button is the first stop and takes the focus.
Glob* commandsPanel(const char* id, const wchar_t* title, const wchar_t* heading, const std::vector<CommandEntry>& entries)
{
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   // Room for the title strip, the heading whole and a row per entry.
   const int entryCount = int(entries.size());
   const int wide = std::max(18 * row, UifStd::calcTextWidth(heading) + 2 * row);
   // Two entries, for example, give a height of six rows and four gaps; none gives four rows and
   // two gaps.
   StandardPanel::InitArgs args(wide, (entryCount + 4) * row + (entryCount + 2) * gap);
   args.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
   auto* panel = new CommandsPanel(args);
   panel->setIdString(id);
   panel->setBorder(panel->getDefaultBorder());
   panel->setTitle(title);
   panel->addStandardWidgets(1);
   DialogueRules::setCancellable(panel);
   // Measured once the border, title and standard widgets are set, so the heading and buttons get
   // the width that is left inside them.
   const Zb::Rectangle<int> area = panel->getUserArea();
   const int width = area.x1 - area.x0;
   Glob* above = panel->createChild<TextLabel>(GlobCreationInfo(width, row), Glob::UserTopLeft(0, 0), UIString(heading));
   for (const CommandEntry& entry : entries) {
      auto* button = panel->createChild<CommandButton>(
         CommandButton::InitArgs(UIString(entry.label), entry.command, nullptr, LightweightString<char>(), width, row),
         Glob::Below(gap, above));
      // The command doubles as the button's idstring, so two entries with the same command in one
      // panel could not be told apart by it.
      button->setIdString(entry.command);
      panel->addTabStop(button);
      above = button;
   }
   panel->addTabStop(panel->getCloseButton());
   panel->focusFirstStop();
   return panel;
}

} // namespace

// The creation record is ignored, so a placement in it has no effect: the panel is centred on the
// root.
Glob* LanguageSetupPanel::create(GlobCreationInfo*)
{
   Journal::record("LanguageSetupPanel::create");
   // Kept in a local because commandsPanel receives a bare pointer into it, which must stay valid
   // throughout the call.
   const LightweightString<wchar_t> heading =
      LightweightString<wchar_t>(L"Wording of the user interface in ") + Zb::Localisation::getCurrentLanguage().name + L":";
   return commandsPanel("LanguageSetupPanel", L"Edit wording", heading.c_str(),
                        {{L"Language (first-run wizard)...", "PrefsChooserTest"}});
}

Glob* TestOutputsPanel::create(GlobCreationInfo*)
{
   Journal::record("TestOutputsPanel::create");
   return commandsPanel("TestOutputsPanel", L"Output tests", L"Test signals go to the video device of the settings menu.",
                        {});
}

Glob* KeyBindingPanel::create(GlobCreationInfo*)
{
   Journal::record("KeyBindingPanel::create");
   return commandsPanel("KeyBindingPanel", L"Key assignments", L"Commands that no key starts:",
                        {{L"First-run wizard...", "PrefsChooserTest"}, {L"Tutorials...", "TutorialBuilder"}});
}

Glob* UIAppearancePanel::create(GlobCreationInfo*)
{
   Journal::record("UIAppearancePanel::create");
   return commandsPanel("UIAppearancePanel", L"Appearance", L"Language, keyboard and window arrangement:",
                        {{L"First-run wizard...", "PrefsChooserTest"}});
}

VoiceOverPanel::InitArgs::InitArgs(const Zb::Ptr<Vob>& vob_) : vob(vob_) {}

VoiceOverPanel::VoiceOverPanel(const InitArgs& args) : StandardPanel(args), vob_(args.vob)
{
   setIdString("VoiceOverPanel");
   setTitle(L"Voice over");
   Journal::record("VoiceOverPanel::VoiceOverPanel");
}

VoiceOverPanel::~VoiceOverPanel() = default;

Glob* VoiceOverPanel::create(GlobCreationInfo*)
{
   Journal::record("VoiceOverPanel::create");
   return nullptr;
}

FixedAudioMixer::InitArgs::InitArgs(const StandardPanel::InitArgs& panel, const Zb::Ptr<Vob>& vob_, int setting_)
   : StandardPanel::InitArgs(panel), vob(vob_), setting(setting_)
{
}

// The range is set before the width is looked at, since the resize uses minWidth_. With a row
// height of 20 the range is 120 to 480, and a record of width 0 starts at 120; any other width is
// kept, even outside the range.
FixedAudioMixer::FixedAudioMixer(const InitArgs& args) : StandardPanel(args), vob_(args.vob), setting_(args.setting)
{
   setIdString("FixedAudioMixer");
   const int row = UifStd::getRowHeight();
   setWidthRange(6 * row, 24 * row);
   if (width() == 0)
      resize(minWidth_, height());
   Journal::record("FixedAudioMixer::FixedAudioMixer", {std::to_string(setting_)});
}

FixedAudioMixer::~FixedAudioMixer() = default;

// Negative values are raised to 0 and the greatest is lifted to the least: (100, 50) becomes 100
// and 100. The panel itself is not resized.
void FixedAudioMixer::setWidthRange(int minWidth, int maxWidth)
{
   minWidth_ = std::max(0, minWidth);
   maxWidth_ = std::max(minWidth_, maxWidth);
}

void FixedAudioMixer::draw()
{
   StandardPanel::draw();
   const Palette palette = UifStd::getColourScheme();
   const Zb::Rectangle<int> area = getUserArea();
   const int row = UifStd::getRowHeight();
   const int strip = 2 * row;
   // A fader groove with its knob, and a meter beside it, per strip that fits.
   for (int x = area.x0 + row / 2; x + strip <= area.x1; x += strip) {
      const int low = area.y0 + row / 2, high = area.y1 - row / 2;
      // The height is the same for every strip, so if one is too short none can be drawn and the
      // loop ends.
      if (high - low < row)
         break;
      fillRect(x + row / 2 - 1, low, x + row / 2 + 1, high, palette.track());
      // The knob sits at a fixed two thirds of the groove: from 10 to 90 it is centred on 63.
      // Neither it nor the half-height meter follows a real level.
      const int knob = low + (high - low) * 2 / 3;
      fillRect(x + 2, knob - 3, x + row - 2, knob + 3, palette.thumb(0));
      fillRect(x + row + 2, low, x + row + 6, low + (high - low) / 2, palette.text(0));
   }
}

void FixedAudioMixer::registerTypes()
{
   Journal::record("FixedAudioMixer::registerTypes");
}

void registerEffectsPanels()
{
   Journal::record("registerEffectsPanels");
}

void SoundMonitorPanel::show()
{
   Journal::record("SoundMonitorPanel::show");
}

CompoundEffectPanel::InitArgs::InitArgs(const Zb::Ptr<Vob>& vob_, const IdStamp& track_, unsigned flags_)
   : vob(vob_), track(track_), flags(flags_)
{
}

// Bit 0 alone picks the title: flags of 3 give the video title, 2 the audio one. The whole word is
// kept and recorded.
CompoundEffectPanel::CompoundEffectPanel(const InitArgs& args)
   : StandardPanel(args), vob_(args.vob), track_(args.track), flags_(args.flags)
{
   setIdString("CompoundEffectPanel");
   setTitle((flags_ & 1) ? L"Video effects" : L"Audio effects");
   Journal::record("CompoundEffectPanel::CompoundEffectPanel", {std::to_string(flags_)});
}

CompoundEffectPanel::~CompoundEffectPanel() = default;

void CompoundEffectPanel::draw()
{
   StandardPanel::draw();
   const Palette palette = UifStd::getColourScheme();
   const Zb::Rectangle<int> area = getUserArea();
   const int row = UifStd::getRowHeight();
   // Lines start one row in from y1 and stop before y0, so neither edge gets one: with a row of 20
   // and an area from 0 to 100 they lie at 80, 60, 40 and 20. The row height must be positive for
   // the loop to end.
   for (int top = area.y1 - row; top > area.y0; top -= row)
      fillRect(area.x0, top, area.x1, top + 1, palette.window(2));
}

Glob* CompoundEffectPanel::create(GlobCreationInfo*)
{
   Journal::record("CompoundEffectPanel::create");
   return nullptr;
}

void CompoundEffectPanel::configurePlayMachineCurrentEffect()
{
   Journal::record("CompoundEffectPanel::configurePlayMachineCurrentEffect");
}

void CompoundEffectPanel::showEffectsBrowser()
{
   Journal::record("CompoundEffectPanel::showEffectsBrowser");
}

Glob* MagnifyTool::create(GlobCreationInfo*)
{
   Journal::record("MagnifyTool::create");
   return nullptr;
}

void FXGraphTool::show()
{
   Journal::record("FXGraphTool::show");
}

void tidyTools()
{
   Journal::record("tidyTools");
}

iImageViewClient::~iImageViewClient() = default;
