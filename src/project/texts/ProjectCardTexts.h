#pragma once

#include "misc/ResourceStrings.h"

// The texts of the project details form, its users drop-down and the task observer that the code names
// (ProjectCardTexts.cpp adds them).
namespace ProjectCardTexts {
constexpr ResId kEmpty = 12201;
constexpr ResId kCreated = 12212;
constexpr ResId kLocation = 12232;
constexpr ResId kTaskProblems = 13056;
constexpr ResId kUsers = 13784;
constexpr ResId kSelectedUsers = 13788;
constexpr ResId kTaskFinished = 13857;
constexpr ResId kUser = 14051;
constexpr ResId kMember = 14052;
constexpr ResId kEditor = 14053;
constexpr ResId kOpenToEveryone = 14054;
constexpr ResId kRestricted = 14055;
} // namespace ProjectCardTexts
