/*
 * Lets the lobby's code refer to its messages, buttons and headings by name while the wording is
 * kept elsewhere under the same numbers. The constants are plain compile-time values, so including
 * this header registers no text. Several names also occur in neighbouring namespaces with other
 * numbers, so the namespace is part of the choice.
 */
#pragma once

#include "misc/ResourceStrings.h"

// The texts of the project lobby that the code names (LobbyTexts.cpp adds them).
namespace LobbyTexts {
constexpr ResId kCancelButton = 10038;
constexpr ResId kProject = 10039;
constexpr ResId kCreate = 10554;
constexpr ResId kProjectName = 10668;
constexpr ResId kProjectDescription = 10669;
constexpr ResId kServer = 10941;
constexpr ResId kRestoringAProject = 11015;
constexpr ResId kCustomMetadata = 11279;
constexpr ResId kNoMediaLocation = 11571;
// LobbySetupTexts::kLocal is 13384. With using-directives for both namespaces in force, a bare
// kLocal would be ambiguous and not compile.
constexpr ResId kLocal = 11819;
constexpr ResId kProjects = 11935;
constexpr ResId kProjectNotMade = 11970;
constexpr ResId kNewProject = 12199;
constexpr ResId kRestoringTheProject = 12204;
constexpr ResId kDetails = 12241;
constexpr ResId kLeavingProject = 12262;
constexpr ResId kChooseProject = 12267;
constexpr ResId kProjectOpenElsewhere = 12270;
constexpr ResId kBackToLobby = 12272;
constexpr ResId kBackToLobbyHint = 12273;
constexpr ResId kRestoreExistingProject = 12274;
constexpr ResId kUpgradingProject = 12456;
constexpr ResId kUpgradingName = 12457;
constexpr ResId kUpgradeVersions = 12458;
constexpr ResId kSettings = 12685;
constexpr ResId kProjectTitle = 12971;
constexpr ResId kBackgroundTasks = 13037;
constexpr ResId kTasksMustFinish = 13046;
constexpr ResId kServerDidNotAnswer = 13354;
constexpr ResId kAddServer = 13356;
constexpr ResId kServerUnreachable = 13388;
constexpr ResId kRestoreProject = 13438;
// The sort orders are not one run of numbers: 13439 and 13440 are here, 13719 to 13721 further
// down. Choose one by name, not by adding an index to the first.
constexpr ResId kSortLastUsed = 13439;
constexpr ResId kSortNameAToZ = 13440;
constexpr ResId kSignIn = 13468;
constexpr ResId kSignOut = 13481;
// The reasons a sign-in fails are scattered too: 13534 and 13535 are reasons, but 13537 is
// kWorkOffline. Each result needs its own constant.
constexpr ResId kSignInNotEnabled = 13534;
constexpr ResId kSignInServerFull = 13535;
constexpr ResId kWorkOffline = 13537;
constexpr ResId kSignInFailed = 13538;
constexpr ResId kSignInIncompatible = 13568;
constexpr ResId kNewProjectTitle = 13621;
constexpr ResId kNoProjectMatches = 13675;
constexpr ResId kSearchProjects = 13676;
constexpr ResId kCustomMetadataTitle = 13679;
constexpr ResId kSignedInAs = 13710;
constexpr ResId kSortNewestFirst = 13719;
constexpr ResId kSortOldestFirst = 13720;
constexpr ResId kSortNameZToA = 13721;
constexpr ResId kDisconnectedByServer = 13734;
constexpr ResId kSignInAlreadySignedIn = 13840;
constexpr ResId kSignInToServer = 13924;
constexpr ResId kSignInRefused = 13927;
// Distinct from EditorTexts::kWorkingOffline, which is 13853.
constexpr ResId kWorkingOffline = 14004;
constexpr ResId kServerBack = 14693;
constexpr ResId kKeepPassword = 14084;
constexpr ResId kLobby = 14141;
constexpr ResId kSignInOtherServer = 14152;
constexpr ResId kNoAddressReachable = 14153;
constexpr ResId kEditCustomMetadata = 14204;
constexpr ResId kOpenEarlierVersion = 14276;
constexpr ResId kSignInTimedOut = 14317;
constexpr ResId kCertificateRefused = 14321;
constexpr ResId kLocalProjects = 15741;
constexpr ResId kNoRightToMakeProjects = 15761;
} // namespace LobbyTexts
