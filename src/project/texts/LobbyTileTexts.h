/*
 * Names the texts of the project browser, from short labels on a tile to the whole sentences of
 * the deletion dialogs. A constant carries only the number, so it does not show whether its
 * wording has places to fill in; the table in LobbyTileTexts.cpp does.
 */
#pragma once

#include "misc/ResourceStrings.h"

// The texts of the project browser's tiles, thumbnails, deletion and update notice that the code names
// (LobbyTileTexts.cpp adds them).
namespace LobbyTileTexts {
constexpr ResId kSave = 10091;
constexpr ResId kScanning = 10092;
constexpr ResId kUnsharedMaterialDeleted = 10858;
constexpr ResId kCancel = 10861;
constexpr ResId kDelete = 10863;
constexpr ResId kProjectDeleted = 10868;
constexpr ResId kDeleteProjectQuestion = 10869;
constexpr ResId kProjectDeletion = 10870;
constexpr ResId kProjectNotDeletedCompletely = 10872;
constexpr ResId kDeleteProjectTitle = 10873;
// The text ends in $NAME$, so it reads as a full sentence only once a name is put in.
constexpr ResId kProjectInUseBy = 10937;
constexpr ResId kAdd = 11278;
constexpr ResId kName = 11374;
constexpr ResId kOwner = 11414;
constexpr ResId kRooms = 11768;
constexpr ResId kOtherMachinesSignedIn = 11971;
constexpr ResId kLobbyHoldsProjects = 11972;
constexpr ResId kRestoreEdits = 11993;
constexpr ResId kNoPicture = 12203;
// ProjectCardTexts::kCreated is 12212, a separate entry that also reads "Created".
constexpr ResId kCreated = 13213;
constexpr ResId kLastUsed = 13214;
constexpr ResId kLoading = 13232;
constexpr ResId kVendorServer = 13386;
constexpr ResId kServerName = 13387;
constexpr ResId kLearnMore = 13416; // a link to a web page; the wizard's help stage
constexpr ResId kUnavailable = 13498;
constexpr ResId kHostPort = 13569;
constexpr ResId kNewRoom = 13622;
constexpr ResId kServerSpaceName = 13678;
constexpr ResId kReadOnly = 13783;
constexpr ResId kCanSee = 13785;
constexpr ResId kCanChange = 13786;
constexpr ResId kEveryone = 13787;
constexpr ResId kNewerVersionAvailable = 14009;
constexpr ResId kDownload = 14010;
constexpr ResId kNotSynced = 14130;
constexpr ResId kLocalCopyDiffers = 14131;
constexpr ResId kAddress = 14149;
constexpr ResId kSecondAddress = 14150;
constexpr ResId kAnotherAddress = 14151;
constexpr ResId kGroupsDeletedToo = 14382;
constexpr ResId kShowInFileBrowser = 14483;
constexpr ResId kSequencesLockedNoDelete = 14646;
constexpr ResId kNoFileBrowser = 15733;
// Needs two values: $NAME$ for the deleted project and $FOLDER$ for the folder now listed in its
// place.
constexpr ResId kTwinListedInstead = 14651;
constexpr ResId kLocalCopyOnlyDeleted = 14674;
constexpr ResId kRemovedFromServer = 14691;
constexpr ResId kRemovedFromServerHint = 14692;
} // namespace LobbyTileTexts
