/*
 * Names the string resource ids that the film-list, change-list and project-inbox code looks up,
 * so that a caller writes FilmTexts::kInkNumbers and not 10099. The constants hold no text, just
 * the number a text is filed under. A constant and the entry added under its number belong
 * together: change one alone and the name leads to another text or to none. As constexpr values
 * they can stand in table initialisers, and several source files can include them without link
 * clashes.
 */
#pragma once

#include "misc/ResourceStrings.h"

// The texts of the film lists, the change-list log and inspector, and the project inbox that the code
// names (FilmTexts.cpp adds them).
namespace FilmTexts {
// The ids ascend, with gaps between them, so a new entry goes in at its number and a duplicate
// shows up beside its twin.
constexpr ResId kNumberColumn = 10043;
constexpr ResId kFolder = 10074;
constexpr ResId kInkNumbers = 10099;
constexpr ResId kOptions = 10106;
constexpr ResId kNamedFromLists = 10131;
constexpr ResId kLeft = 10135;
constexpr ResId kRight = 10136;
constexpr ResId kTimecode = 10328;
constexpr ResId kOldLists = 10357;
constexpr ResId kNewLists = 10358;
constexpr ResId kChangeListWritten = 10377;
constexpr ResId kInspect = 10572;
constexpr ResId kListPairs = 10576;
constexpr ResId kChooseOldLists = 10579;
constexpr ResId kChooseNewLists = 10580;
constexpr ResId kChangeList = 10584;
constexpr ResId kGeneral = 10585;
constexpr ResId kReport = 10587;
constexpr ResId kCountFrom = 10605;
constexpr ResId kInsertsOnThe = 10606;
constexpr ResId kDeletionsOnThe = 10607;
constexpr ResId kSummaryList = 10608;
constexpr ResId kRollList = 10609;
constexpr ResId kPullList = 10611;
constexpr ResId kReprintsList = 10612;
constexpr ResId kBriefList = 10613;
constexpr ResId kVerboseList = 10614;
constexpr ResId kDissolveList = 10615;
constexpr ResId kAudioIdentifiedBy = 10616;
constexpr ResId kAudioSourceTimecode = 10617;
constexpr ResId kAudioEditTimecode = 10618;
constexpr ResId kRecord = 10619;
constexpr ResId kSource = 10620;
constexpr ResId kReportStyle = 10622;
constexpr ResId kFull = 10623;
constexpr ResId kCompact = 10624;
constexpr ResId kFilmLists = 10630;
constexpr ResId kFilmListsDescription = 10631;
constexpr ResId kChangeListOptions = 10644;
constexpr ResId kCutLists = 10645;
constexpr ResId kAdd = 10773;
constexpr ResId kClearLists = 10827;
constexpr ResId kOutput = 11054;
constexpr ResId kEdit = 11085;
constexpr ResId kSoundRoll = 11739;
constexpr ResId kProjectBin = 12047;
constexpr ResId kProjectItems = 12048;
constexpr ResId kMessages = 12049;
constexpr ResId kAuxiliary = 12818;
constexpr ResId kTape = 12822;
constexpr ResId kFilesAlreadyInSpace = 13557;
constexpr ResId kNothingToExport = 13716;
} // namespace FilmTexts
