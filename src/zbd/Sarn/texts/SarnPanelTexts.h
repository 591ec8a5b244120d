/*
 * Gives names to the numbers under which the panel texts are registered, so that code can ask for
 * a text without repeating its number. The constants hold no text themselves; a number without an
 * entry in the table has nothing to show. The numbers interleave with those of SarnTaskTexts.h:
 * 14306 is here, while 14302 to 14305 are there.
 */
#pragma once

#include "misc/ResourceStrings.h"

// The texts of the Sarn panels that their code names (SarnPanelTexts.cpp adds them).
namespace SarnPanelTexts {
constexpr ResId kUnknown = 10007;
constexpr ResId kClipColumn = 10042;
constexpr ResId kFolderAttribute = 10074;
constexpr ResId kHandle = 10161;
constexpr ResId kSaveToFile = 10764;
constexpr ResId kClearLog = 10827;
constexpr ResId kImportTo = 11510;
constexpr ResId kMarkIn = 11660;
constexpr ResId kMarkOut = 11661;
constexpr ResId kFrameRate = 12235;
constexpr ResId kRestoreAction = 13789;
constexpr ResId kRestoreQueued = 13790;
constexpr ResId kLocations = 13959;
constexpr ResId kArchiveAction = 13960;
constexpr ResId kArchiveQueued = 14007;
constexpr ResId kNothingTransferable = 14008;
constexpr ResId kWhereItWas = 14047;
constexpr ResId kServerLogSaved = 14146;
constexpr ResId kAssetColumn = 14155;
constexpr ResId kPartialRestore = 14306;
constexpr ResId kKeepFolders = 14416;
constexpr ResId kArchiveFolders = 14418;
constexpr ResId kIncludeSubFolders = 14419;
constexpr ResId kChangeMetadata = 15630;
constexpr ResId kMetadataKeptHere = 15633;
} // namespace SarnPanelTexts
