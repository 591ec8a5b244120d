// The context hint rules of HintManager: which hint answers which user-interface action or
// focus change, with its text, anchor widget and condition.
#include "project/guide/HintManager.h"

#include "OS/iEventHandler.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/Edit.h"
#include "outside/editing/ProjectList.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/Vob.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/HTMLUtils.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/ConfigurationManager.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/KeyToString.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/SystemUtils.h"
#include "project/guide/MakerSite.h"
#include "project/guide/WidgetLocators.h"
#include "project/layouts/FixedLayoutProjectView.h"
#include "project/texts/EditorTexts.h"
#include "project/texts/HintTexts.h"
#include "project/texts/LayoutTexts.h"
#include "project/texts/LobbyTexts.h"

namespace {

using Located = iWidgetLocator::LogicalWidget;

bool fixedArrangement()
{
   return UifStd::getWindowArrangement() == UifStd::eFixed;
}

// The product is worked out as an int and then narrowed to 16 bits, so it suits small counts that
// are not negative: with a widget gap of 5 pixels, gaps(2) gives 10.
uint16_t gaps(int count)
{
   return uint16_t(count * UifStd::getWidgetGap());
}

UIString text(ResId id)
{
   return UIString(id);
}


} // namespace

// Locates the anchor only for a hint that can still show: a hint issued before is refused
// at once, without a walk of the widget tree.
template <class Locate>
bool HintManager::issueAt(const Hint& hint, Locate&& locate, eWidgetRelativity relativity, uint16_t gap)
{
   // False covers both hints being switched off and a hint already issued; the caller cannot tell
   // the two apart.
   if (!getHintsEnabled() || hint.hasBeenIssued())
      return false;
   return issueHint(hint, makePosition(locate(), relativity, gap));
}

// Only the default branch uses `recorded`; the other cases find their own anchor, pass on to a
// handler or show nothing. The action code and the id of the hint are separate numbers that often
// agree but need not: "FMTC" issues hint 35, while action 35 itself goes to handleProjectCreation.
void HintManager::handleAction(uint32_t code, const WidgetPosition& recorded)
{
   switch (code) {
   case 3:
      if (!theConfigurationManager().getMachineFlag())
         issueAt(
            Hint(text(HintTexts::kLogPanelListsClips), 3), [&] { return WidgetLocator::locate("log_panel"); }, eRightOf, 0);
      return;
   case 6:
      issueAt(
         Hint(text(HintTexts::kEachRoomKeepsArrangement), 6), [&] { return WidgetLocator::locate("RoomFileBrowser"); }, eRightOf,
         0);
      return;
   case 10:
      issueAt(
         Hint(text(HintTexts::kProjectCardShowsTasks), 10), [&] { return WidgetLocator::locate("ProjectCard"); }, eRightOf, 0);
      return;
   case 11:
      // The three branches share id 11 but differ in words and anchor. The arrangement is tested
      // first, so the search for the viewer runs only in the fixed one.
      if (!fixedArrangement()) {
         // Tied to nothing, so never shown (kept as the editor has it).
         issueHint(Hint(text(HintTexts::kOpenBinForClips), 11), WidgetPosition());
      } else if (WidgetLocator::locate("FixedContentViewer").glob) {
         // The tab is found by its title, taken from the same resource as the label, so the lookup
         // does not depend on the language in use.
         issueHint(Hint(text(HintTexts::kSwitchToEditPage), 11),
                   makePosition(UIStringLocator<Tab>::locate("TabbedDialogue", UIString(ResId(LayoutTexts::kEditPage))), eBelow,
                                gaps(2)));
      } else {
         // With no FixedContentViewer there is a tile view to point at instead, found as a child
         // inside the items view.
         issueHint(Hint(join({text(HintTexts::kClipsShowTiles), text(HintTexts::kDoubleClickTileOpen)}), 11),
                   makePosition(ChildWidgetLocator::locate("ProjectContentsItemsView", "tilev"), eRightOf, gaps(1)));
      }
      return;
   case 16: {
      // The folder is put into the text before the hint is built. This happens on each such
      // action, even when issueAt then refuses the hint.
      const LightweightString<wchar_t> lut =
         resourceStrW(HintTexts::kPutLutFilesIn).substitute(LightweightString<wchar_t>(L"$LOCATION$"), getLUTDirectory(0));
      issueAt(Hint(UIString(lut), 16), [&] { return WidgetLocator::locate("LUTList"); }, eRightOf, 0);
      return;
   }
   case 28:
      // Outside the fixed arrangement the action ends here without touching the hint, so the hint
      // can still show later if the arrangement changes. Cases 29 and 30 work the same way.
      if (fixedArrangement())
         issueHint(Hint(join({text(HintTexts::kViewerConsolePlaysMarks), text(HintTexts::kSetMarksAddClip),
                              text(HintTexts::kUseButtonsInsertOverwrite)}),
                        28),
                   makePosition(ChildWidgetLocator::locate("FixedRecordViewer", "ViewerConsole"), eBelow, 0));
      return;
   case 29:
      if (fixedArrangement())
         issueHint(
            Hint(text(HintTexts::kVFXPageHoldsEffects), 29),
            makePosition(UIStringLocator<Tab>::locate("TabbedDialogue", UIString(ResId(LayoutTexts::kVfxPage))), eBelow, 0));
      return;
   case 30:
      if (fixedArrangement())
         issueAt(
            Hint(text(HintTexts::kRecordViewerShowsSequence), 30), [&] { return WidgetLocator::locate("FixedRecordViewer"); },
            eLeftOf, 0);
      return;
   case 40:
      // The anchor is the checkbox whose label is the waveform text, so the hint stands beside
      // that one box and not beside the whole panel.
      issueHint(Hint(text(EditorTexts::kTickForWaveforms), 40),
                makePosition(UIStringLocator<Checkbox>::locate("TimelineAppearancePanel",
                                                               UIString(ResId(EditorTexts::kShowAudioWaveforms))),
                             eRightOf, 0));
      return;
   case 44:
      issueAt(
         Hint(text(HintTexts::kDecodeSettingsChangeHow), 44), [&] { return WidgetLocator::locate("DecodeSettingsPanel"); },
         eBelow, 0);
      return;
   case fourCC("CBTN"): {
      // Located once and kept, because both the anchor and the choice of side below need it.
      const Located menu = WidgetLocator::locate("menu");
      WidgetPosition position = makePosition(menu, eRightOf, 0);
      // The hint goes to the side with more room. In a root window 1920 wide, a menu at x = 1500
      // lies beyond 960 and gets the hint on its left; one at 960 or less keeps it on the right.
      // The glob is tested first because the menu may not be found.
      if (menu.glob && menu.glob->getX() > glib_getRootWindowWidth() / 2)
         position.relativity = eLeftOf;
      issueHint(Hint(text(HintTexts::kMenuHoldsProjectCommands), fourCC("CBTN")), position);
      return;
   }
   case fourCC("FMTC"):
      // The import-icon hint, as the floating tour's offer gives it once made.
      issueAt(
         Hint(text(HintTexts::kUseImportIcon), 35), [&] { return WidgetLocator::locate("ImportIcon"); }, eRightOf, gaps(2));
      return;
   case fourCC("TCCA"):
      issueAt(
         Hint(text(HintTexts::kChooseColumnsTableShows), fourCC("TCCA")),
         [&] { return WidgetLocator::locate("ColumnConfigurationPanel"); }, eLeftOf, gaps(1));
      return;
   case fourCC("ZOOM"): {
      const Hint hint(text(HintTexts::kDragEndsBarZoom), fourCC("ZOOM"));
      // Asked here because the position is worked out before issueHint is called; the test spares
      // the search for the thumb region once the hint has been given.
      if (!hint.hasBeenIssued())
         issueHint(hint, makePosition(WidgetRegionLocator::locate("TimeScrollBar", L"ThumbBounds"), eAbove, gaps(2)));
      return;
   }
   case fourCC("LGTC"):
      issueLocalFilesHint();
      return;
   case fourCC("EDTC"):
      // The same hint as for "LGTC", but only when the default view is 1; with another view the
      // action shows nothing.
      if (FixedLayoutProjectView::getDefaultView() == 1)
         issueLocalFilesHint();
      return;
   case fourCC("MFRD"):
      handleImportPanel();
      return;
   case 35:
      handleProjectCreation();
      return;
   // One handler serves these four actions, so the code goes along with the call.
   case 19:
   case 20:
   case 21:
   case fourCC("LOG "):
      handleViewSwitch(code);
      return;
   case 36:
      handleProjectBrowser();
      return;
   case 45:
      handleProjectCreationDialogue();
      return;
   // Listed so that they do nothing. Without these cases they would reach the default branch and
   // hand issueHint a hint with empty text.
   case fourCC("AUDT"):
   case fourCC("VFXT"):
      return;
   default:
      // A code that getHintText does not know gives an empty text, and the hint still goes to
      // issueHint with it.
      issueHint(Hint(getHintText(code), code), recorded);
      return;
   }
}

// Holds the words for codes that handleAction leaves to its default branch; a code with its own
// case there, such as 3 or 10, gives an empty string here. The text is built anew on each call, so
// it follows the window arrangement and the widgets present at that moment.
UIString HintManager::getHintText(uint32_t code)
{
   switch (code) {
   case 0:
      return text(HintTexts::kSelectClipSeeDetails);
   case 1:
      return text(HintTexts::kDoubleClickClipOpen);
   case 2:
      return text(HintTexts::kDragTitleToMove);
   case 4:
      return text(HintTexts::kDragEdgeToResize);
   case 5:
      return text(HintTexts::kRightClickItem);
   case 7:
      return text(HintTexts::kDragBarBetweenPanes);
   case 8:
      return text(HintTexts::kDropClipsTimelineAdd);
   case 9:
      // In an arrangement other than the floating one the text is empty, as for an unknown code.
      return UifStd::getWindowArrangement() == UifStd::eFloating ? text(HintTexts::kWindowsFloat) : UIString();
   case 12:
      return UIString(makePrefsSpecific(HintTexts::kPressForFullScreen, "ToggleFullScreen"));
   case 13:
      return UIString(makeProductSpecific(HintTexts::kMarksSetStretchClip));
   case 14:
      return text(HintTexts::kHoldShiftWhileDrag);
   case 15:
      return UIString(makeProductSpecific(HintTexts::kSequenceMadeForEdit));
   case 17:
      return UIString(makeProductSpecific(HintTexts::kChangesKeptAsYouGo));
   case 18:
      return text(HintTexts::kRecordViewerPlaysSequence);
   case 22:
      return text(HintTexts::kProjectsOfChosenSpace);
   case 23:
   case 24: {
      // Not join: without a key the text still begins with the blank line.
      LightweightString<wchar_t> play = makePrefsSpecific(HintTexts::kPressToPlayStop, "TogglePlay");
      // The page tabs belong to the fixed arrangement, so only there does the second sentence
      // follow.
      if (fixedArrangement()) {
         play += L"\n\n";
         play += resourceStrW(HintTexts::kPageTabsSwitchPages).c_str();
      }
      return UIString(play);
   }
   case 25:
      // Chosen by whether a ScreenConsole exists at the time of the call, so the same code can
      // give either text.
      return text(findGlob("ScreenConsole") ? HintTexts::kScreenConsoleWorksViewer : HintTexts::kUseTransportKeysPlay);
   case 26:
      return text(HintTexts::kDragPlayheadMoveThrough);
   case 27:
      return UIString(makePrefsSpecific(HintTexts::kChangedMindPressUndo, "Undo"));
   case 31:
      return text(HintTexts::kTrimCutDraggingEdge);
   case 32:
      return UIString(makePrefsSpecific(HintTexts::kPressJoinUnjoinTracks, "Join/Unjoin"));
   case 33:
      return text(HintTexts::kNewLogInBin);
   case 34:
      return text(HintTexts::kBoughtTracksInProject);
   case 37:
      return text(HintTexts::kDragEffectOntoClip);
   case 38:
      return text(HintTexts::kAudioLevelsShowBeside);
   case 39:
      return text(HintTexts::kMarkersKeepNotesTime);
   case 41:
      return text(HintTexts::kContentViewerShowsSelected);
   case 42:
      return text(HintTexts::kExportSequencesFromIcon);
   case 43:
      return text(HintTexts::kMetadataPaneShowsDetails);
   default: return UIString();
   }
}

// Serves both "LGTC" and "EDTC" under the one id "LOCF". It points to where local files are
// reached, which is of use only while their panel is not in view.
void HintManager::issueLocalFilesHint()
{
   const Glob* panel = WidgetLocator::locate("LocalFilesRepositoryPanel").glob;
   // A panel that exists but is hidden does not count: the hint still goes out.
   if (panel && panel->isVisible())
      return;
   issueAt(
      Hint(text(HintTexts::kMediaFilesUnderLocal), fourCC("LOCF")),
      [&] { return WidgetRegionLocator::locate("LibraryNavigatorView", L"LocalFiles"); }, eRightOf, gaps(1));
}

// Chooses between two hints by whether the panel holds a file tile yet. Without one, "EIMP" points
// at the Import button; with one, "MFRD" explains beside the tile how to bring files in. Neither
// shows once the project has content.
void HintManager::handleImportPanel()
{
   if (!isEmptyProject())
      return;
   const Located tile = ChildWidgetLocator::locate("LocalFilesRepositoryPanel", "MediaFileRepositoryTile");
   if (!tile.glob) {
      issueHint(
         Hint(text(HintTexts::kImportMediaGetStarted), fourCC("EIMP")),
         makePosition(UIStringLocator<Button>::locate("LocalFilesRepositoryPanel", UIString(ResId(EditorTexts::kImportButton))),
                      eBelow, gaps(1)));
      return;
   }
   UIString words;
   if (fixedArrangement()) {
      // The key's name comes from keyToString, given no key but the Control modifier, and replaces
      // the $CTRL$ mark in both sentences below.
      const LightweightString<wchar_t> ctrlName = keyToString(ComplexKeyboardEvent(0, KeyEvent::eControl));
      const LightweightString<wchar_t> ctrl(L"$CTRL$");
      words = join({text(HintTexts::kDoubleClickFileLook),
                    UIString(resourceStrW(HintTexts::kCtrlClickSelectsSeveral).substitute(ctrl, ctrlName)),
                    UIString(resourceStrW(HintTexts::kCtrlDragCopies).substitute(ctrl, ctrlName))});
   } else {
      words = text(HintTexts::kDragFilesIntoBin);
   }
   // The tile found above is reused. Capturing by reference is sound because issueAt calls the
   // lambda before it returns.
   issueAt(Hint(words, fourCC("MFRD")), [&] { return tile; }, eRightOf, 0);
}

// Offers the hint when the focus moves to a clip that is not yet imported and is shown inside the
// local files panel. The message itself is not read, and each path returns 0.
int HintManager::handleFocusChange(const NotifyMsg&)
{
   const Zb::Ptr<Vob> focused = Vob::getPlayMachine();
   if (!focused)
      return 0;
   const Hint hint(text(HintTexts::kAddFileProjectButton), fourCC("IMDO"));
   const EditPtr edit = focused->getEdit();
   // Tested before the searches below, so that after the hint has been given a focus change costs
   // little.
   if (hint.hasBeenIssued() || !edit || edit->isImported())
      return 0;
   const Glob* panel = WidgetLocator::locate("LocalFilesRepositoryPanel").glob;
   if (!panel)
      return 0;
   // The master client need not be a Glob. The cast gives null for another type, and the parent
   // test is then skipped.
   const auto* client = dynamic_cast<const Glob*>(focused->findMasterClient());
   if (!client || !client->isParentedTo(panel))
      return 0;
   // The search starts from the panel already in hand, not from its name.
   issueHint(hint,
             makePosition(UIStringLocator<Button>::locate(panel, UIString(ResId(EditorTexts::kImportAction))), eAbove, gaps(1)));
   return 0;
}

// The tests run from cheap to costly: the kind of project space, then the hint's own state, and
// only then the list of projects.
void HintManager::handleProjectBrowser()
{
   if (ProjectSpacesManager::getCurrentProjectSpaceType() == ProjectSpacesManager::eRemote)
      return;
   const Hint hint(text(HintTexts::kStartMakingProject), 36);
   if (hint.hasBeenIssued())
      return;
   // Only the size of the list matters here, so the sort method has no effect on the outcome.
   const ProjectList projects(getProjectsBaseDirectory(), ProjectList::clampSortMethod(0), 17);
   if (projects.size() != 0)
      return;
   // The button is found by its label, so the text is built with the ellipsis and not taken as the
   // bare resource.
   issueHint(hint, makePosition(UIStringLocator<Button>::locate("FullscreenProjectBrowser",
                                                                UIString(ellipsisResourceStrW(LobbyTexts::kNewProject, 0))),
                                eBelow, 0));
}

// Gives two hints in turn at the same place. The call that shows "PREN" ends there; a later one,
// where issueHint refuses "PREN", goes on to offer hint 45 with its link.
void HintManager::handleProjectCreationDialogue()
{
   if (ProjectSpacesManager::isRemoteProjectSpace(LightweightString<wchar_t>()))
      return;
   const Located panel = WidgetLocator::locate("NewProjectDetailsPanel");
   if (!panel.glob)
      return;
   const WidgetPosition position = makePosition(panel, eRightOf, 0);
   if (issueHint(Hint(text(HintTexts::kNameProjectChooseSettings), fourCC("PREN")), position))
      return;
   LightweightString<wchar_t> whatsNew = resourceStrW(HintTexts::kSeeWhatIsNew);
   whatsNew += L"  ";
   whatsNew += HTMLUtils::makeLink(resourceStrW(HintTexts::kWhatsNew), makerSiteAddress("/whatsnew")).c_str();
   // The paragraph tags go on last, so that they enclose the sentence and the link together.
   issueHint(Hint(UIString(HTMLUtils::addParagraphTags(whatsNew, -1, -1)), 45), position);
}
