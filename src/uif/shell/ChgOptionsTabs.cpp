/*
 * Shows the change-list options in a small tabbed window whose pages are forms over one shared
 * configb. The static open replaces any earlier window, builds the panel around the tabs and
 * creates the pages empty. buildPage later receives a page's name, picks the matching fields and
 * places a form on that page. The two halves are tied together by the page texts and by the page
 * order, so a change to either in open has to be matched in buildPage.
 */
#include "uif/shell/ChgOptionsTabs.h"

#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/gform.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/StringConversion.h"
#include "project/texts/CardPageTexts.h"
#include "uif/shell/FilmListsPanel.h"
#include "uif/texts/FilmTexts.h"

namespace {

std::vector<UIString> texts(std::initializer_list<int> ids)
{
   std::vector<UIString> entries;
   for (const int id : ids)
      entries.emplace_back(id);
   return entries;
}

} // namespace

ChgOptionsTabs::ChgOptionsTabs(const GlobCreationInfo& info, FilmListsPanel* owner, configb* options)
   : LazyTabbedDialogue(info), owner_(owner), options_(options)
{
   setIdString("ChgOptionsTabs");
}

ChgOptionsTabs::~ChgOptionsTabs() = default;

int ChgOptionsTabs::getHeight()
{
   // Nine rows fit the longest page, Report: one choice, one blank and seven switches. With a row
   // of 20 and a gap of 4 that is 9 * 24 = 216 before the dialogue adds its own share. A longer
   // page needs a larger factor.
   return TabbedDialogue::calcHeightForContents(9 * (UifStd::getRowHeight() + UifStd::getRowGap()), 0);
}

bool ChgOptionsTabs::buildPage(const LightweightString<wchar_t>& name)
{
   std::vector<gformField> fields;
   const char* formName = nullptr;
   GlobHandle<gform>* handle = nullptr;
   // Pages are told apart by their displayed text, so each branch must use the same text id as the
   // createStandardPage call in open.
   if (name == UIString(FilmTexts::kGeneral).getString()) {
      formName = "filmbox_chg_general_opts";
      handle = &general_;
      fields = {gformField::choice("chg_count_start", UIString(FilmTexts::kCountFrom),
                                   {UIString(Zb::WStringFromInteger(0)), UIString(Zb::WStringFromInteger(1))}),
                gformField::choice("chg_insert_on_right", UIString(FilmTexts::kInsertsOnThe),
                                   texts({FilmTexts::kLeft, FilmTexts::kRight})),
                gformField::choice("chg_delete_on_right", UIString(FilmTexts::kDeletionsOnThe),
                                   texts({FilmTexts::kLeft, FilmTexts::kRight}))};
   } else if (name == UIString(FilmTexts::kReport).getString()) {
      formName = "filmbox_chg_report_opts";
      handle = &report_;
      fields = {gformField::choice("chg_report_style", UIString(FilmTexts::kReportStyle),
                                   texts({FilmTexts::kFull, FilmTexts::kCompact})),
                gformField::blank(),
                gformField::switchField("chg_summary_list", UIString(FilmTexts::kSummaryList)),
                gformField::switchField("chg_roll_list", UIString(FilmTexts::kRollList)),
                gformField::switchField("chg_pull_list", UIString(FilmTexts::kPullList)),
                gformField::switchField("chg_reprints_list", UIString(FilmTexts::kReprintsList)),
                gformField::switchField("chg_brief_list", UIString(FilmTexts::kBriefList)),
                gformField::switchField("chg_verbose_list", UIString(FilmTexts::kVerboseList)),
                gformField::switchField("chg_dissolve_list", UIString(FilmTexts::kDissolveList))};
   } else if (name == UIString(CardPageTexts::kAudio).getString()) {
      formName = "filmbox_chg_audio_opts";
      handle = &audio_;
      fields = {gformField::choice("chg_aud_tcink", UIString(FilmTexts::kAudioIdentifiedBy),
                                   texts({FilmTexts::kTimecode, FilmTexts::kInkNumbers})),
                gformField::choice("chg_aud_srctc", UIString(FilmTexts::kAudioSourceTimecode),
                                   texts({FilmTexts::kSoundRoll, FilmTexts::kTape, FilmTexts::kAuxiliary})),
                gformField::choice("chg_aud_edittc", UIString(FilmTexts::kAudioEditTimecode),
                                   texts({FilmTexts::kRecord, FilmTexts::kSource}))};
   } else {
      // A name that matches no page is not treated as an error: nothing is built and the result is
      // the same as for a built page.
      return true;
   }
   const std::vector<LightweightString<wchar_t>> names = getPageNames();
   StandardPanel* page = nullptr;
   // getPage wants an index, so the name is looked up among the page names: with General, Report
   // and Audio, "Report" gives 1.
   for (size_t i = 0; i < names.size() && !page; ++i)
      if (names[i] == name)
         page = getPage((unsigned short)i);
   // Page 0 supplies the width for every form, so all pages are laid out alike whichever is built
   // first. Without it no form is made.
   StandardPanel* general = getPage(0);
   if (!page || !general)
      return true;
   const gform::InitArgs args(formName, fields, options_, owner_, general->getUserArea().width());
   handle->set(page->createChild<gform>(args, Glob::UserTopLeft(0, 0)));
   return true;
}

void ChgOptionsTabs::open(FilmListsPanel& owner, configb& options, GlobHandle<>& window)
{
   // The previous window goes first, so opening the options again replaces it and the caller's
   // handle never tracks two.
   window.deleteGlob();
   const int row = UifStd::getRowHeight();
   // This is the inner area: 17 rows wide, so 340 for a row of 20. calcPanelSize turns it into the
   // outer size that the panel is created with.
   const XY<int> user(17 * row, getHeight());
   const StandardPanel::Border border = StandardPanel::getDefaultBorder();
   const XY<int> size = StandardPanel::calcPanelSize(user, 1, border);
   StandardPanel::InitArgs args(size.x, size.y);
   auto* panel = new StandardPanel(args);
   panel->setIdString("ChgOptions");
   panel->setResizable(false);
   panel->setPersistable(false);
   // Must be the border that calcPanelSize was given, or the user area would not come out at the
   // size worked out above.
   panel->setBorder(border);
   panel->setTitle(UIString(FilmTexts::kChangeListOptions).getString());
   panel->addStandardWidgets(1);
   window.set(panel);

   const Zb::Rectangle<int> area = panel->getUserArea();
   // The tabs receive the addresses of owner and options and pass them on to each form, so both
   // objects must outlive this window.
   auto* tabs = panel->createChild<ChgOptionsTabs>(GlobCreationInfo(area.width(), area.height()), Glob::UserTopLeft(0, 0), &owner,
                                                   &options);
   // General has to stay first, because buildPage takes the form width from page 0.
   tabs->createStandardPage(UIString(FilmTexts::kGeneral));
   tabs->createStandardPage(UIString(FilmTexts::kReport));
   // The Audio page is present unless the setting is 0. Being last, it can be left out without
   // shifting the index of the other pages.
   if (config_int("allow_audio_timecode_changelist", 1) != 0)
      tabs->createStandardPage(UIString(CardPageTexts::kAudio));
   // Placed relative to the owner: one at 200,300 puts this window at 250,250.
   panel->setPos(owner.xpos() + 50, owner.ypos() - 50);
   panel->redraw();
}
