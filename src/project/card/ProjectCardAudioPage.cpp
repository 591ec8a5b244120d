/*
 * Builds a column of audio controls and ties each to its setting. The constructor creates the
 * controls, and update() later loads them from the audio and edit managers. A control's message is
 * passed up to the parent and comes back through handleMessageEvent, which finds the control by
 * its sender and writes the setting. Soft-cut text takes two routes into storeSoftCut: the combo
 * box's change message, and commitTypedText for text still pending when the page is left. The
 * menus work by position, so the order of their entries carries meaning.
 */
#include "project/card/ProjectCardAudioPage.h"

#include "misc/ResourceStrings.h"
#include "outside/editing/EditManager.h"
#include "outside/media/AudioServices.h"
#include "outside/media/TransitStatus.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/GlobalConfig.h"
#include "project/card/CardControls.h"
#include "project/texts/CardPageTexts.h"

#include <cwchar>
#include <string>

using CardControls::menuItems;
using CardControls::selectedPosition;
using CardControls::selectPosition;
using CardControls::sentBy;

namespace {

bool showSRCSetting()
{
   // Read once per process: a change takes effect after a restart.
   static const bool show = config_int("ShowSRCSetting", 0) == 1;
   return show;
}

// Keeps the order of the supported-rates list, because update() uses a rate's position in that
// list as its menu position. Factors 256 and 128 show the base rate's text with a suffix; other
// rates show their own text.
std::vector<UIString> sampleRateTexts()
{
   std::vector<UIString> texts;
   for (const Aud::SampleRate& rate : Aud::Caps::supportedProjectHardwareSampleRates()) {
      if (rate.factor() == 256)
         texts.emplace_back(Aud::getDisplayString(rate.baseSampleRate()) + L" PD");
      else if (rate.factor() == 128)
         texts.emplace_back(Aud::getDisplayString(rate.baseSampleRate()) + L" PU");
      else
         texts.emplace_back(Aud::getDisplayString(rate));
   }
   return texts;
}

// Halves away from zero.
long roundedDuration(double duration)
{
   // The cast drops the fraction, so the half is added first: 7.5 becomes 8.0 and gives 8, 7.4
   // becomes 7.9 and gives 7, -7.5 becomes -8.0 and gives -8. Zero takes the second branch, and
   // -0.5 is cut to 0.
   return long(duration > 0 ? duration + 0.5 : duration - 0.5);
}

LightweightString<wchar_t> integerText(long value)
{
   return LightweightString<wchar_t>(std::to_wstring(value).c_str());
}

} // namespace

ProjectCardAudioPage::ProjectCardAudioPage(const GlobCreationInfo& info) : Glob(info)
{
   setIdString("ProjectCardAudioPage");
   sampleRates_ = sampleRateTexts();
   const int gap = UifStd::getWidgetGap();
   const int entryWidth = UifStd::calcTextWidth(resourceStrW(CardPageTexts::kLicence)) + 2 * gap;
   const unsigned short width = (unsigned short)getUserArea().width();
   const unsigned short row = (unsigned short)UifStd::getRowHeight();

   sampleRateMenu_ = createChild<TitleMenuButton>(
      TitleMenuButton::InitArgs(UIString(CardPageTexts::kSampleRate), menuItems(sampleRates_), 0, width, row),
      Glob::UserTopLeft(0, 0));

   std::vector<UIString> softCutOptions;
   for (const wchar_t* option : {L"0", L"5", L"10", L"15", L"20", L"25", L"30"})
      softCutOptions.emplace_back(option);
   softCutBox_ = createChild<TitledComboBox>(TitledComboBox::InitArgs(UIString(CardPageTexts::kSoftCut, 3),
                                                                      UIString(CardPageTexts::kNoSoftCut), softCutOptions,
                                                                      (unsigned short)entryWidth, width, row),
                                             Glob::Below(gap, sampleRateMenu_));

   std::vector<UIString> delays;
   // Entry n reads n, so the menu position is itself the delay, 0 to 12, and needs no conversion
   // in either direction.
   for (int delay = 0; delay <= 12; ++delay)
      delays.emplace_back(integerText(delay));
   monitorDelayMenu_ = createChild<TitleMenuButton>(
      TitleMenuButton::InitArgs(UIString(CardPageTexts::kMonitorDelay), menuItems(delays), 0, width, row),
      Glob::Below(gap, softCutBox_));

   if (showSRCSetting())
      srcMenu_ = createChild<TitleMenuButton>(
         TitleMenuButton::InitArgs(UIString(CardPageTexts::kSampleRateConversion),
                                   menuItems({UIString(CardPageTexts::kFast), UIString(CardPageTexts::kBest)}), 0, width, row),
         Glob::Below(gap, monitorDelayMenu_));
   // The rate is display only; handleMessageEvent has no branch for this menu.
   sampleRateMenu_->setActive(false);
}

ProjectCardAudioPage::~ProjectCardAudioPage() = default;

int ProjectCardAudioPage::handleEvent(Event& event)
{
   // The original sender is passed along, not this page, since handleMessageEvent tells the
   // controls apart by it.
   if (event.type_ == eMessageEvent && event.message_ != "poot")
      return sendMessageWithData(parent(), event.sender_, event.message_, event.data_);
   return Glob::handleEvent(event);
}

void ProjectCardAudioPage::update()
{
   sampleRates_ = sampleRateTexts();
   sampleRateMenu_->getBtn()->setStrings(sampleRates_);
   const SearchableVector<Aud::SampleRate> rates = Aud::Caps::supportedProjectHardwareSampleRates();
   size_t position = rates.find(Aud::IO::getProjectHardwareSampleRate());
   // A project rate missing from the supported list falls back to the default rate's position.
   if (position == rates.size())
      position = rates.find(Aud::Caps::defaultProjectHardwareSampleRate());
   selectPosition(sampleRateMenu_, long(position));
   softCutBox_->setString(integerText(roundedDuration(EditManager::getSoftCutDuration())));
   selectPosition(monitorDelayMenu_, Aud::Manager::instance()->getMonitorOutputDelay());
   // Levels count from 1 and menu positions from 0: level 1 selects the first entry, level 2 the
   // second. handleMessageEvent adds the 1 back.
   if (srcMenu_)
      selectPosition(srcMenu_, long(Aud::Manager::instance()->getSRCLevel()) - 1);
}

bool ProjectCardAudioPage::handleMessageEvent(const LightweightString<char>& message, Glob* sender)
{
   if (message != DropDownMenuButton::dropDownMenuButtonMsg && message != TitledComboBox::changeMsg)
      return false;
   if (sentBy(monitorDelayMenu_, sender)) {
      if (const unsigned short delay = selectedPosition(monitorDelayMenu_); delay != MenuData::kNoItem)
         Aud::Manager::instance()->setMonitorOutputDelay(delay);
   } else if (sentBy(srcMenu_, sender)) {
      if (const unsigned short level = selectedPosition(srcMenu_); level != MenuData::kNoItem)
         Aud::Manager::instance()->setSRCLevel(Aud::Render::RenderingParameters::eSRC_Type(level + 1));
   } else if (sentBy(softCutBox_, sender)) {
      storeSoftCut();
   } else {
      return false;
   }
   return true;
}

void ProjectCardAudioPage::storeSoftCut()
{
   TransitStatus::manager()->stop();
   EditManager::setSoftCutDuration(softCutBox_->getAsInt());
   // Reads the duration back, so the box shows what the edit manager now holds instead of the text
   // as entered.
   softCutBox_->setString(integerText(long(EditManager::getSoftCutDuration())));
   softCutBox_->redraw();
}

void ProjectCardAudioPage::commitTypedText()
{
   const LightweightString<wchar_t> typed = softCutBox_->getString();
   // Compares with the text update() would show. A stored 7.5 is shown as 8; leaving the page with
   // that 8 untouched returns here, so 7.5 is not overwritten and the transport is not stopped.
   if (typed == integerText(roundedDuration(EditManager::getSoftCutDuration())))
      return;
   // Only a whole number: other text leaves the stored duration, which the next refresh shows.
   const wchar_t* text = typed.c_str() ? typed.c_str() : L"";
   wchar_t* end = nullptr;
   std::wcstol(text, &end, 10);
   // wcstol leaves end at the first character it did not use. "12" ends at the terminator and is
   // stored; "12a" stops at the a, and an empty text leaves end at its start, so neither is
   // stored.
   if (end != text && *end == 0)
      storeSoftCut();
}
