#pragma once

#include "misc/ResourceStrings.h"

// The texts of the viewers' buttons, the import and export icons, the editing commands' messages, the
// second display, the room views and the program's own messages that the code names (EditorTexts.cpp
// adds them).
namespace EditorTexts {
constexpr ResId kCopy = 10017;
constexpr ResId kImportAction = 10096;
constexpr ResId kExportCategory = 10097;
constexpr ResId kExportIconTitle = 10143;
constexpr ResId kImportIconTitle = 10144;
constexpr ResId kQuitDescription = 10402;
constexpr ResId kQuit = 10432;
constexpr ResId kPreview = 10459;
constexpr ResId kMix = 10880;
constexpr ResId kNoRecordSequence = 11009;
constexpr ResId kExport = 11199;
constexpr ResId kExportDescription = 11200;
constexpr ResId kImportButton = 11221;
constexpr ResId kBatchImport = 11508;
constexpr ResId kImport = 11613;
constexpr ResId kPreviewMonitor = 11706;
constexpr ResId kPreviewMonitorDescription = 11707;
constexpr ResId kNetworkLobbyHidden = 12052;
constexpr ResId kJoin = 12172;
constexpr ResId kNudgeBackwards = 12304;
constexpr ResId kNudgeForwards = 12307;
constexpr ResId kNudge = 12308;
constexpr ResId kUnjoin = 12579;
constexpr ResId kVideoBoardHot = 12692;
constexpr ResId kMarksNotAligned = 12898;
constexpr ResId kSetMarksFirst = 12899;
constexpr ResId kMakeFromCuePoints = 12926;
constexpr ResId kMemoryReportInLog = 13363;
constexpr ResId kVoiceOver = 13532;
constexpr ResId kCloseViewer = 13550;
constexpr ResId kKeyframes = 13560;
constexpr ResId kWorkingOffline = 13853;
constexpr ResId kShowAudioWaveforms = 13875;
constexpr ResId kTickForWaveforms = 13876;
constexpr ResId kClickToUnfold = 13972;
constexpr ResId kUndo = 13983;
constexpr ResId kRedo = 13985;
constexpr ResId kShowServerLog = 13997;
} // namespace EditorTexts
