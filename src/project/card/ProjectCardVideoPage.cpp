/*
 * Lays out the video settings as a set of tabs and applies what is chosen on the format tab.
 * subPageTitles fixes the tab order, and the constructor fills the tabs by index from that same
 * order. Control messages go up to the parent and return through handleMessageEvent, which writes
 * to the current project, the project options or the preferences. State comes back by three
 * routes: buildFormatPage sets the initial values, update() reloads the two format checkboxes and
 * the proxy menu, and handleProjectStateChange follows changes to the view LUT switch.
 */
#include "project/card/ProjectCardVideoPage.h"

#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editorpanels/OutputSettingsPanels.h"
#include "outside/media/FileReaders.h"
#include "outside/media/PlayFileCache.h"
#include "outside/media/TransitStatus.h"
#include "outside/media/ZbImage.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/Drawable.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/StringConversion.h"
#include "project/card/CardControls.h"
#include "project/card/DecodeSettingsPanel.h"
#include "project/card/Stereo3DPanel.h"
#include "project/card/TitledLUTButton.h"
#include "project/texts/CardPageTexts.h"

#include <algorithm>

using CardControls::selectedPosition;
using CardControls::selectPosition;
using CardControls::sentBy;

namespace {

const char kVideoTabPref[] = "ProjectCard VTab";
const char kStereoPref[] = "Behaviour : Stereoscopic 3D";
const char kAdvancedVideoPref[] = "Behaviour : Advanced Video";
const char kProxyLevelPref[] = "Proxy playback level";
// A key in the project's options, unlike the four above, which are preference names.
const char kVFROption[] = "Apply VFR Correction";

// Presets 1 to 3 have a text; 0 and other values give an empty one, which buildFormatPage then
// passes to the menu as the selected item.
LightweightString<wchar_t> getDisplayString(Zb::ARCPresets::ARCPreset preset)
{
   switch (preset) {
   case 1:
      return resourceStrW(CardPageTexts::kLetterboxToFit);
   case 2:
      return resourceStrW(CardPageTexts::kCropToFill);
   case 3:
      return resourceStrW(CardPageTexts::kStretch);
   default:
      return LightweightString<wchar_t>();
   }
}

// The inverse of getDisplayString, found by trying each preset in turn. Preset 0 has the empty
// text, so an empty selection gives 0, as does a text that matches nothing. The first match wins,
// so the three texts must differ from one another in the resources.
Zb::ARCPresets::ARCPreset ARCPresetfromDisplayString(const LightweightString<wchar_t>& text)
{
   for (Zb::ARCPresets::ARCPreset preset = 0; preset <= 3; ++preset)
      if (getDisplayString(preset) == text)
         return preset;
   return 0;
}

// Redraws are off while it lives, also when a step throws.
struct RedrawsOff
{
   RedrawsOff() { Drawable::disableRedraws(); }
   ~RedrawsOff() { Drawable::enableRedraws(); }
   // A copy would enable redraws a second time when destroyed, upsetting the pairing with the
   // single disable.
   RedrawsOff(const RedrawsOff&) = delete;
   RedrawsOff& operator=(const RedrawsOff&) = delete;
};

} // namespace

// The order is a contract with the constructor: format, letterbox, one tab for each file reader
// that has decode parameters, stereoscopic if the preference is on, custom formats last. `readers`
// may be null when just the titles are wanted; otherwise a reader is added in the same step as its
// title, so the two stay aligned.
std::vector<UIString> ProjectCardVideoPage::subPageTitles(std::vector<Zb::FileReaderResource*>* readers)
{
   std::vector<UIString> titles{UIString(CardPageTexts::kFormat), UIString(CardPageTexts::kLetterbox)};
   for (uint8_t i = 0; i < Zb::FileReaderInfo::getNumFileReaders(); ++i) {
      Zb::FileReaderResource* reader = Zb::FileReaderInfo::getFileReaders(i);
      if (reader && !reader->getDecodeParams().empty()) {
         if (readers)
            readers->push_back(reader);
         titles.emplace_back(fromUTF8(reader->getName()));
      }
   }
   if (prefs().getPreference(kStereoPref, true))
      titles.emplace_back(CardPageTexts::kStereoscopic);
   titles.emplace_back(CardPageTexts::kCustomFormats);
   return titles;
}

ProjectCardVideoPage::ProjectCardVideoPage(const GlobCreationInfo& info) : Glob(info)
{
   setIdString("ProjectCardVideoPage");
   std::vector<Zb::FileReaderResource*> decodeReaders;
   const std::vector<UIString> titles = subPageTitles(&decodeReaders);
   // Must use the same preference and default as subPageTitles, or the index counted back from the
   // end below would name the wrong tab.
   const bool stereo = prefs().getPreference(kStereoPref, true);

   const Zb::Rectangle<int> area = getUserArea();
   tabs_ = createChild<TabbedDialogue>(TabbedDialogue::InitArgs(titles, area.width(), area.height(), 176),
                                       Glob::UserTopLeft(0, 0));
   buildFormatPage(tabs_->getPage(0), prefs().getPreference(kAdvancedVideoPref, true));

   StandardPanel* letterbox = tabs_->getPage(1);
   letterbox->createChild<LetterboxPanel>(StandardPanel::InitArgs(0, letterbox->getUserArea().height()),
                                          Glob::UserTopLeft(0, 0));

   for (size_t k = 0; k < decodeReaders.size(); ++k) {
      // Two fixed tabs come first, so reader k belongs to tab k + 2.
      StandardPanel* sub = tabs_->getPage((unsigned short)(k + 2));
      const Zb::Rectangle<int> subArea = sub->getUserArea();
      sub->createChild<DecodeSettingsPanel>(DecodeSettingsPanel::InitArgs(subArea.width(), subArea.height(), decodeReaders[k]),
                                            Glob::UserTopLeft(0, 0));
   }

   if (stereo) {
      // Counted from the end because the number of reader tabs varies. With two readers and stereo
      // on there are six titles: readers at 2 and 3, stereo at 6 - 2 = 4, custom formats at 5.
      StandardPanel* stereoPage = tabs_->getPage((unsigned short)(titles.size() - 2));
      Stereo3DPanel::InitArgs stereoArgs;
      stereoArgs.width = stereoPage->getUserArea().width();
      stereoPage->createChild<Stereo3DPanel>(stereoArgs, Glob::UserTopLeft(0, 0));
   }

   StandardPanel* custom = tabs_->getPage((unsigned short)(titles.size() - 1));
   custom->createChild<CustomOutputFormatsPanel>(
      StandardPanel::InitArgs(custom->getUserArea().width(), custom->getUserArea().height()), Glob::UserTopLeft(0, 0));

   // Runs after the tabs are filled and reopens the one whose title was saved in the preferences.
   tabs_->selectPage(prefs().getPreference(kVideoTabPref, L""), false, false);
}

ProjectCardVideoPage::~ProjectCardVideoPage() = default;

int ProjectCardVideoPage::handleEvent(Event& event)
{
   // Messages leave with their own sender and data, so the card can hand them back to
   // handleMessageEvent unchanged. "poot" is kept out of this and goes to the base class with the
   // other events.
   if (event.type_ == eMessageEvent && event.message_ != "poot")
      return sendMessageWithData(parent(), event.sender_, event.message_, event.data_);
   return Glob::handleEvent(event);
}

// Creates the controls from top to bottom, then gives them their starting values. Without advanced
// video gpuTexts stays empty, so no GPU format menu is made and gpuFormats_ is empty too.
void ProjectCardVideoPage::buildFormatPage(StandardPanel* format, bool advancedVideo)
{
   const std::vector<UIString> arcTexts{UIString(getDisplayString(1)), UIString(getDisplayString(2)),
                                        UIString(getDisplayString(3))};
   const std::vector<UIString> proxyTexts{UIString(CardPageTexts::kProxyFull), UIString(CardPageTexts::kProxyHalf),
                                          UIString(CardPageTexts::kProxyQuarter)};
   std::vector<UIString> gpuTexts;
   gpuFormats_.clear();
   if (advancedVideo) {
      gpuTexts = {UIString(CardPageTexts::kEightBit), UIString(CardPageTexts::kSixteenBit)};
      // gpuFormats_ runs parallel to gpuTexts and turns a menu position into a format. The two can
      // differ: if format 3 is supported but 2 is not, the table is {0, 1, 3} and position 2 means
      // format 3. Add to both lists together.
      gpuFormats_ = {0, 1};
      iMediaServices* media = OS()->mediaServices();
      if (media && media->isSupported(iGPUImage::eFormat(2))) {
         gpuTexts.emplace_back(CardPageTexts::kSixteenBitFloat);
         gpuFormats_.push_back(2);
      }
      if (media && media->isSupported(iGPUImage::eFormat(3))) {
         gpuTexts.emplace_back(CardPageTexts::kThirtyTwoBitFloat);
         gpuFormats_.push_back(3);
      }
   }

   const int width = format->getUserArea().width();
   const unsigned short row = (unsigned short)UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   Checkbox* fullFrame =
      format->createChild<Checkbox>(GlobCreationInfo(width, row), Glob::UserTopLeft(0, 0), UIString(CardPageTexts::kFullFrameSd));
   fullFrameSDBox_.set(fullFrame);
   Glob* previous = fullFrame;
   // Each menu is placed below `previous` and then becomes it, so the order of the calls is the
   // order on screen.
   auto addMenu = [&](ResId title, const std::vector<UIString>& texts) {
      auto* menu = format->createChild<TitleMenuButton>(
         TitleMenuButton::InitArgs(UIString(title), CardControls::menuItems(texts), 0, (unsigned short)width, row),
         Glob::Below(gap, previous));
      previous = menu;
      return menu;
   };
   if (!gpuTexts.empty())
      gpuFormatMenu_.set(addMenu(CardPageTexts::kGpuImageFormat, gpuTexts));
   proxyPlaybackMenu_.set(addMenu(CardPageTexts::kProxyPlayback, proxyTexts));
   TitleMenuButton* second = addMenu(CardPageTexts::kSecondArc, arcTexts);
   TitleMenuButton* first = addMenu(CardPageTexts::kFirstArc, arcTexts);
   secondARCMenu_.set(second);
   firstARCMenu_.set(first);
   Checkbox* vfr = format->createChild<Checkbox>(GlobCreationInfo(width, row), Glob::Below(gap, previous),
                                                 UIString(CardPageTexts::kApplyVfrCorrection));
   vfrBox_.set(vfr);
   // A square box without a label; the LUT button beside it carries the title. That button starts
   // at the box's right edge and takes the rest of the width, so together they fill one row.
   Checkbox* viewLUT = format->createChild<Checkbox>(GlobCreationInfo(row, row), Glob::Below(gap, vfr));
   viewLUT->setIdString("ViewLUT");
   viewLUT->setState(Zb::CurrentProject::getViewLUTEnabled());
   viewLUTBox_.set(viewLUT);
   TitledLUTButton* lut = format->createChild<TitledLUTButton>(
      TitledGlob<LUTButton>::InitArgs(UIString(CardPageTexts::kViewLut),
                                      LUTButton::InitArgs(Zb::CurrentProject::getViewLUT(), width * 2 / 3, row),
                                      width - viewLUT->width(), row),
      Glob::BottomLeft(viewLUT->xpos() + viewLUT->width(), viewLUT->ypos()));
   lutButton_.set(lut);

   const Zb::ARCSettings arc = Zb::CurrentProject::getARCSettings();
   second->setSelectedItem(UIString(getDisplayString(arc.second_)), MenuData::kNoItem);
   first->setSelectedItem(UIString(getDisplayString(arc.first_)), MenuData::kNoItem);
   lut->setThumbDisplayFlags(6);
   if (TitleMenuButton* gpu = gpuFormatMenu_.get()) {
      const auto at = std::find(gpuFormats_.begin(), gpuFormats_.end(), Zb::CurrentProject::getIntermediateImageFormat());
      // A project format that the menu does not offer gives position -1 instead of an entry.
      selectPosition(gpu, at == gpuFormats_.end() ? -1 : long(at - gpuFormats_.begin()));
   }
}

// Reloads what is kept in global settings, project options and preferences. The aspect-ratio and
// GPU menus get their selection when built, and the view LUT box follows handleProjectStateChange.
void ProjectCardVideoPage::update()
{
   if (Checkbox* fullFrame = fullFrameSDBox_.get())
      fullFrame->setState(Zb::DigitalVideoFormats::getFullFrameSD());
   if (Checkbox* vfr = vfrBox_.get()) {
      const configb& options = EditManager::ProjOpts();
      const int index = options.in(kVFROption);
      // An option that was never stored counts as on; a stored one ticks the box just when its
      // text is exactly "true", the form handleMessageEvent writes.
      vfr->setState(index < 0 || options.valueAt(index) == "true");
   }
   // The stored level is the menu position: 0 full, 1 half, 2 quarter, with full as the default.
   selectPosition(proxyPlaybackMenu_.get(), prefs().getPreference(kProxyLevelPref, 0));
}

unsigned ProjectCardVideoPage::getSelectedGPUFormat() const
{
   const unsigned short position = selectedPosition(gpuFormatMenu_.get());
   // The bounds test also covers the page without a GPU menu: the table is then empty, and the
   // result is 0 whatever the position.
   return position < gpuFormats_.size() ? gpuFormats_[position] : 0u;
}

void ProjectCardVideoPage::setVideoOutputFormat()
{
   // Declared first so that it is destroyed last: redraws stay off until the transport is stopped,
   // the format is set, the image cache is flushed and the controls are refreshed.
   RedrawsOff off;
   TransitStatus::manager()->stop();
   Zb::CurrentProject::setIntermediateImageFormat(getSelectedGPUFormat(), true);
   ZbImage::Cache::instance()->flush();
   update();
}

// `flags` is a bit set, so one call may report both changes, and each is tested on its own. The
// view LUT box takes its new state even while the page is hidden, because update() does not reload
// it; just the redraw depends on `shown`.
void ProjectCardVideoPage::handleProjectStateChange(uint32_t flags, bool shown)
{
   if ((flags & Zb::CurrentProject::eImageFormatChanged) && gpuFormatMenu_.valid())
      gpuFormatMenu_->redraw();
   if ((flags & Zb::CurrentProject::eViewLUTChanged) && viewLUTBox_.valid()) {
      viewLUTBox_->setState(Zb::CurrentProject::getViewLUTEnabled());
      if (shown)
         viewLUTBox_->redraw();
   }
}

// Returns true when the message belonged to this page, even if it changed nothing, and false so
// that the caller can try elsewhere. Menu messages, the LUT choice and checkbox messages are told
// apart by name first, then menus and checkboxes by sender.
bool ProjectCardVideoPage::handleMessageEvent(const LightweightString<char>& message, Glob* sender)
{
   if (message == DropDownMenuButton::dropDownMenuButtonMsg) {
      if (sentBy(gpuFormatMenu_.get(), sender)) {
         setVideoOutputFormat();
         return true;
      }
      for (TitleMenuButton* menu : {secondARCMenu_.get(), firstARCMenu_.get()}) {
         if (!sentBy(menu, sender))
            continue;
         // Starts from the project's current pair and replaces one half, so the choice in the
         // other menu is kept.
         Zb::ARCSettings settings = Zb::CurrentProject::getARCSettings();
         const Zb::ARCPresets::ARCPreset preset = ARCPresetfromDisplayString(menu->getBtn()->getSelectedItemNameW());
         (menu == secondARCMenu_.get() ? settings.second_ : settings.first_) = preset;
         Zb::CurrentProject::setARCSettings(settings, true);
         return true;
      }
      if (TitleMenuButton* proxy = proxyPlaybackMenu_.get(); sentBy(proxy, sender)) {
         // With no entry selected the preference stays as it is. Otherwise the new level is stored
         // before the cached play files are closed and the quality change is announced.
         if (const unsigned short level = selectedPosition(proxy); level != MenuData::kNoItem) {
            prefs().setPreference(kProxyLevelPref, int(level));
            PlayFileCache::Shared()->closeAll();
            Zb::CurrentProject::outputQualityChange();
         }
         return true;
      }
      return false;
   }
   if (message == "LUTSelected") {
      // Choosing a LUT also switches the view LUT on if it was off, before the chosen one is set.
      if (!Zb::CurrentProject::getViewLUTEnabled())
         Zb::CurrentProject::setViewLUTEnabled(true, false);
      if (TitledLUTButton* lut = lutButton_.get())
         Zb::CurrentProject::setViewLUT(lut->getSelectedLUT(), true);
      return true;
   }
   // The null test matters for the comparison with viewLUTBox_ below, which has no check of its
   // own: a null sender would equal a box that is gone.
   if (!message.startsWith("Checkbox ", true) || !sender)
      return false;
   if (sender == viewLUTBox_.get()) {
      Zb::CurrentProject::setViewLUTEnabled(message.endsWith("TICKED", true), true);
   } else if (Checkbox* fullFrame = fullFrameSDBox_.get(); fullFrame && sender == fullFrame) {
      Zb::DigitalVideoFormats::setFullFrameSD(fullFrame->getState());
      Zb::CurrentProject::outputQualityChange();
   } else if (Checkbox* vfr = vfrBox_.get(); vfr && sender == vfr) {
      // Stored as text because update() compares the option with "true".
      EditManager::ProjOpts().set(kVFROption, vfr->getState() ? "true" : "false");
      Zb::CurrentProject::outputQualityChange();
   } else {
      return false;
   }
   return true;
}
