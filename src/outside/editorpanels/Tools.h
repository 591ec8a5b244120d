#pragma once

#include "OS/ZbExport.h"
#include "OS/Ptr.h"
#include "misc/IdStamp.h"
#include "outside/editing/Vob.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/CommandMapRec.h"

// The editor's tool, audio, effects and set-up panels, stood in for: each call the
// program makes is recorded in the journal; creators make no widget. Widgets built from a
// creation record record their construction.

class EDITORPANELS_API Toolbox : public Glob
{
public:
   Toolbox(const configb& settings, int width, int height);
   // The icon image of a tool of the toolbox ("ImportExportTool": "Import.png"); a tool it
   // does not know gives its name with ".png".
   static LightweightString<wchar_t> getToolIconSet(const LightweightString<char>& tool);
};

class EDITORPANELS_API ExternalAppManagerPanel
{
public:
   static void registerTypes();
};

// The export panel: registerTypes (recorded) registers the component "Export", a panel
// (idstring "Export") whose every creation is recorded "ExportPanel::create".
class EDITORPANELS_API ExportPanel
{
public:
   static void registerTypes();
   static Glob* create(GlobCreationInfo* info);
};

namespace ZbExport {
// An export preset: an identified record of attributes, names, a destination and settings.
struct Preset
{
   LightweightString<wchar_t> name;
   LightweightString<wchar_t> destination;
   int settings = 0;
};
} // namespace ZbExport

// The export menu of a viewer.
class EDITORPANELS_API ExportMenuItems
{
public:
   // Opens the export panel of a view for a preset (recorded with the view's idstring); the
   // panel, or null when the view has none (always here).
   static Glob* showExportPanel(const ZbExport::Preset& preset, Glob* view);
};

class EDITORPANELS_API SharkGenerator
{
public:
   static void registerTypes();
};

class EDITORPANELS_API SoundMonitorPanel
{
public:
   static void registerTypes();
   static void show();
};

// The effects of one track of a view's edit, as a framed panel: it keeps what it was made
// for (the view, the track and the flags; flag 1: the video effects) and records its
// construction. Its creator by type name makes no widget; each call is recorded.
class EDITORPANELS_API CompoundEffectPanel : public StandardPanel
{
public:
   class EDITORPANELS_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs() = default;
      InitArgs(const Zb::Ptr<Vob>& vob, const IdStamp& track, unsigned flags);
      Zb::Ptr<Vob> vob;
      IdStamp track;
      unsigned flags = 0;
   };

   explicit CompoundEffectPanel(const InitArgs& args);
   ~CompoundEffectPanel() override;

   const Zb::Ptr<Vob>& getVob() const { return vob_; }
   const IdStamp& getTrack() const { return track_; }
   unsigned getFlags() const { return flags_; }
   // The frame and title, then an empty effect stack: a row per slot, lined.
   void draw() override;

   static Glob* create(GlobCreationInfo* info);
   static void configurePlayMachineCurrentEffect();
   static void showEffectsBrowser();

private:
   Zb::Ptr<Vob> vob_;
   IdStamp track_;
   unsigned flags_;
};

class EDITORPANELS_API MagnifyTool
{
public:
   static Glob* create(GlobCreationInfo* info);
};

class EDITORPANELS_API FXGraphTool
{
public:
   static void show();
};

// Lines the tool windows up (recorded).
EDITORPANELS_API void tidyTools();

class EDITORPANELS_API viewblok
{
public:
   static void registerTypes();
};

// The wording panel, stood in for by a centred panel "LanguageSetupPanel" that names the
// language in use and whose button runs the first-run wizard, where the language is chosen
// (recorded).
class EDITORPANELS_API LanguageSetupPanel
{
public:
   static Glob* create(GlobCreationInfo* info);
};

// The output tests, stood in for by a centred panel "TestOutputsPanel" that says where its
// test signals go (recorded).
class EDITORPANELS_API TestOutputsPanel
{
public:
   static Glob* create(GlobCreationInfo* info);
};

// The key binding panel, stood in for by a centred panel "KeyBindingPanel" whose buttons run
// the commands that no key starts by default: the first-run wizard ("PrefsChooserTest") and
// the tutorials ("TutorialBuilder"). Its creator by type name and the command that opens it
// make one each (recorded).
class EDITORPANELS_API KeyBindingPanel
{
public:
   static Glob* create(GlobCreationInfo* info);
   static void create();
};

// The appearance panel, stood in for by a centred panel "UIAppearancePanel" whose button runs
// the first-run wizard, where the language, the keyboard and the window arrangement are
// chosen (recorded).
class EDITORPANELS_API UIAppearancePanel
{
public:
   static Glob* create(GlobCreationInfo* info);
};

// The voice-over recorder of a view, as a framed panel that keeps its view and records its
// construction. Its creator by type name makes no widget (recorded).
class EDITORPANELS_API VoiceOverPanel : public StandardPanel
{
public:
   class EDITORPANELS_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs() = default;
      explicit InitArgs(const Zb::Ptr<Vob>& vob);
      Zb::Ptr<Vob> vob;
   };

   explicit VoiceOverPanel(const InitArgs& args);
   ~VoiceOverPanel() override;
   const Zb::Ptr<Vob>& getVob() const { return vob_; }

   static Glob* create(GlobCreationInfo* info);

private:
   Zb::Ptr<Vob> vob_;
};

// The audio mixer docked in a viewer: a framed panel of channel strips for a view. It asks
// for a width between its least (getMinWidth) and its greatest (getMaxWidth), 6 and 24 row
// heights unless set, and starts at the least when its record gives no width; its owner may
// still make it narrower. It keeps its view and its setting word, and records its
// construction.
class EDITORPANELS_API FixedAudioMixer : public StandardPanel
{
public:
   class EDITORPANELS_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs() = default;
      InitArgs(const StandardPanel::InitArgs& panel, const Zb::Ptr<Vob>& vob, int setting);
      Zb::Ptr<Vob> vob;
      int setting = 0;
   };

   explicit FixedAudioMixer(const InitArgs& args);
   ~FixedAudioMixer() override;

   const Zb::Ptr<Vob>& getVob() const { return vob_; }
   int getSetting() const { return setting_; }
   int getMinWidth() const { return minWidth_; }
   int getMaxWidth() const { return maxWidth_; }
   // Sets the least and greatest widths (the greatest never below the least).
   void setWidthRange(int minWidth, int maxWidth);
   // The frame, then a fader groove and a meter per channel strip.
   void draw() override;

   static void registerTypes();

private:
   Zb::Ptr<Vob> vob_;
   int setting_;
   int minWidth_ = 0;
   int maxWidth_ = 0;
};

EDITORPANELS_API void registerEffectsPanels();
