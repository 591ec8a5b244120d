#pragma once

#include "misc/ResourceStrings.h"

// The texts of the first-run wizard and its pages that the code names (WizardTexts.cpp adds them).
namespace WizardTexts {
constexpr ResId kStart = 10035;
constexpr ResId kDefault = 10100;
constexpr ResId kKeyAssignments = 10394;
constexpr ResId kWelcome = 11801;
constexpr ResId kGuideIntro = 12067;
constexpr ResId kChooseLanguage = 14484;
constexpr ResId kLanguageChangesAtOnce = 14485;
constexpr ResId kChooseKeyboard = 14486;
constexpr ResId kKeysWorkAtOnce = 14487;
constexpr ResId kChooseArrangement = 14488;
constexpr ResId kFixedLayoutExplained = 14489;
constexpr ResId kFloatingExplained = 14490;
constexpr ResId kSwitchLater = 14491;
constexpr ResId kPressNext = 14492;
constexpr ResId kWatchTutorials = 14493;
constexpr ResId kNoBrowserForTutorials = 15734;
} // namespace WizardTexts
