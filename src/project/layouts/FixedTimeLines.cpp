/*
 * Configures the toolkit's strip view and metadata panels for use inside docked pages. The fixed
 * timelines share one init, run by the base constructor, and the derived constructors then add
 * their own strip values and repeat the resize. The file card timeline stands apart: it derives
 * from the strip view directly, borrows the fixed timelines' display options without track sync,
 * and reads one strip value from its edit's log type. Both creators take a creation record and
 * return null when there is none.
 */
#include "project/layouts/FixedTimeLines.h"

#include "misc/ResourceStrings.h"
#include "outside/editing/VobManager.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/MenuData.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/StringConversion.h"
#include "project/texts/CardPageTexts.h"
#include "project/texts/LayoutTexts.h"

#include <string>

namespace {

// Kept apart from the base value so that the file card timeline can mask it out again: 0x381
// becomes 0x301, and 0x301 stays as it is.
constexpr unsigned kTrackSync = 0x80;

} // namespace

// FixedTimeLine ------------------------------------------------------------------------------

FixedTimeLine::FixedTimeLine(const InitArgs& args) : StripView(args)
{
   init();
}

FixedTimeLine::FixedTimeLine(const GlobCreationInfo& info) : StripView(info)
{
   init();
}

FixedTimeLine::~FixedTimeLine() = default;

// Runs inside the base constructor, before any derived constructor body, so a derived class
// replaces the id string set here and builds on the border and button.
void FixedTimeLine::init()
{
   setIdString("FixedTimeLine");
   Border border = StandardPanel::getDefaultBorder();
   // Clears the one bit 0x04 and leaves the other border flags alone; 0x07 would become 0x03.
   border.flags_ &= uint8_t(~4u);
   setBorder(border);
   setResizable(false);
   addStandardWidgets(128);
   if (Button* settings = getSettingsButton()) {
      // The button is as high as the ruler plus an indent above and below, and starts inside the
      // border, so it lines up with the ruler's row.
      settings->resize(settings->width(), TimecodeRuler::calcHeight() + 2 * UifStd::getIndentWidth());
      settings->setPos(border.getVisibleSize() + UifStd::getWidgetGap(), border.getSize());
   }
   // The size stays the same; the call sends it through resize once more now that the border and
   // the button are in place.
   resize(width(), height());
}

unsigned FixedTimeLine::getFlags()
{
   return prefs().getPreference("Behaviour : Track sync", true) ? 0x301u | kTrackSync : 0x301u;
}

Glob* FixedTimeLine::create(GlobCreationInfo* info)
{
   if (!info)
      return nullptr;
   // This overwrites the option in the caller's own record. The value is written as decimal text:
   // 0x381 is stored as "897" and 0x301 as "769".
   info->config.set("DisplayOptions", LightweightString<char>(std::to_string(getFlags()).c_str()));
   return new FixedTimeLine(*info);
}

Zb::Rectangle<int> FixedTimeLine::getUserArea() const
{
   // With a border of 4, a timeline of 200 by 100 gives the rectangle from (4, 4) to (196, 96).
   const int s = getBorder().getSize();
   return Zb::Rectangle<int>(s, s, width() - s, height() - s);
}

FixedEditTimeLine::FixedEditTimeLine(const FixedTimeLine::InitArgs& args) : FixedTimeLine(args)
{
   setIdString("FixedEditTimeLine");
   setAudioLevelsEditable(false);
}

FixedEditTimeLine::~FixedEditTimeLine() = default;

FixedVFXTimeLine::FixedVFXTimeLine(const InitArgs& args) : FixedTimeLine(args)
{
   setIdString("FixedVFXTimeLine");
   // The bit is added to whatever the strip view has set. The resize comes last, so it runs with
   // the flag and the minimise state already in place.
   stripFlags_ |= 0x04;
   setAutoMinimiseState();
   resize(args.width, args.height);
}

FixedVFXTimeLine::~FixedVFXTimeLine() = default;

FixedAudioTimeLine::FixedAudioTimeLine(const InitArgs& args) : FixedTimeLine(args)
{
   setIdString("FixedAudioTimeLine");
   stripValueA_ = 20;
   // Adds the bits 0x08 and 0x02 and clears none.
   stripFlags_ |= 0x0A;
   stripValueB_ = 6;
   setAudioLevelsEditable(true);
   setAutoMinimiseState();
   setAdvanced(true);
   resize(args.width, args.height);
}

FixedAudioTimeLine::~FixedAudioTimeLine() = default;

// FileCardTimeLine ---------------------------------------------------------------------------

FileCardTimeLine::FileCardTimeLine(const InitArgs& args) : StripView(args)
{
   setIdString("FileCardTimeLine");
   setBorder(Border(0, 0, 0));
   addStandardWidgets(128);
   if (Button* settings = getSettingsButton())
      settings->setPos(0, 0);
   stripValueA_ = 54;
   setStripValueBFromLogType();
   panelValue_ = 1;
   stripRowHeight_ = uint16_t(UifStd::getRowHeight());
   setAudioLevelsEditable(true);
   setAutoMinimiseState();
   setAdvanced(true);
   setResizable(false);
   // Called from a constructor, minWidth resolves to this class's version, which is 0, so the
   // width has no lower limit here; the height limit is the strip view's.
   setMinSize(minWidth(), minHeight());
   resize(args.width, args.height);
}

FileCardTimeLine::~FileCardTimeLine() = default;

void FileCardTimeLine::setStripValueBFromLogType()
{
   EditPtr edit = getEdit();
   // A sequence gives 0; any other log type, or no edit at all, gives 4.
   stripValueB_ = edit && edit->getLogType() == eLogSequence ? 0 : 4;
   edit.i_close();
}

Glob* FileCardTimeLine::create(GlobCreationInfo* info)
{
   if (!info)
      return nullptr;
   // The view must already exist, since the timeline is built on it; an unknown id ends the
   // creation before anything is allocated.
   Zb::Ptr<Vob> vob = VobManager::getVobWithId(info->config.read<LightweightString<char>>("VOBID"));
   if (!vob)
      return nullptr;
   InitArgs args(EditGlob::InitArgs(vob.get(), XY<int>(0, 0)));
   args.displayOptions = FixedTimeLine::getFlags() & ~kTrackSync;
   // The arguments were built from the view alone, so the record's type name, settings, size and
   // place have to be carried over one by one.
   args.typeName = info->typeName;
   args.config = info->config;
   args.width = info->width;
   args.height = info->height;
   args.placement = info->placement;
   args.parent = info->parent;
   args.surround = info->surround;
   auto* timeline = new FileCardTimeLine(args);
   vob = Zb::Ptr<Vob>();
   return timeline;
}

int FileCardTimeLine::minWidth() const
{
   return 0;
}

int FileCardTimeLine::getAutoMinimiseStateForCurrentEdit() const
{
   EditPtr edit = getEdit();
   // A missing edit counts as not being a shot and gives 0.
   const int state = edit && edit->isShot() ? 2 : 0;
   edit.i_close();
   return state;
}

void FileCardTimeLine::handleModifications(const EditModifications& edits, const VobModification& vobModification)
{
   if (vobModification.firstFlagByte() & 0x20)
      setStripValueBFromLogType();
   StripView::handleModifications(edits, vobModification);
}

void FileCardTimeLine::reviewMenu(const Event*)
{
   MenuGlob* menu = getMenu();
   if (!menu)
      return;
   // The menu object is reused, so the old items are removed first; otherwise each opening would
   // add another copy.
   menu->clearMenu();
   menu->setTitle(UIString(LayoutTexts::kTimeline));
   // The callback can outlive the timeline, so it carries the timeline's id stamp and checks that
   // the timeline still exists before calling showSettings.
   auto* call = new UIThreadCallback<NotifyMsg>(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<FileCardTimeLine, NotifyMsg, int>(this, &FileCardTimeLine::showSettings)),
      false, EventHandlerExistenceCheck(idStamp()));
   menu->addMenuItem(MenuItem(UIString(ellipsisResourceStrW(CardPageTexts::kLicence)),
                              WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(call), LightweightString<char>())),
                     true);
}

int FileCardTimeLine::showSettings(const NotifyMsg& message)
{
   return showAppearancePanel(message);
}

// Metadata panes ------------------------------------------------------------------------------

FixedLogMetadataPanel::FixedLogMetadataPanel(const LogMetadataPanel::InitArgs& args) : LogMetadataPanel(args)
{
   setIdString("FixedLogMetadataPanel");
   // With a row height of 20 the pane's least size is 200 by 200.
   setMinSize(10 * UifStd::getRowHeight(), 10 * UifStd::getRowHeight());
}

FixedLogMetadataPanel::~FixedLogMetadataPanel() = default;

FixedDocumentMetadataPanel::FixedDocumentMetadataPanel(const DocumentMetadataPanel::InitArgs& args)
   : DocumentMetadataPanel(args)
{
   setIdString("FixedDocumentMetadataPanel");
   setMinSize(10 * UifStd::getRowHeight(), 10 * UifStd::getRowHeight());
}

FixedDocumentMetadataPanel::~FixedDocumentMetadataPanel() = default;
