/*
 * Names the ids under which ImportTexts.cpp registers its texts, so that code can ask for a text
 * by name. The wording is kept in that table alone, and the two have to agree id by id.
 */
#pragma once

#include "misc/ResourceStrings.h"

// The texts of the batch import table, its cell editors and the import options that the code names
// (ImportTexts.cpp adds them).
namespace ImportTexts {
constexpr ResId kAll = 10004;
constexpr ResId kUnknown = 10007;
constexpr ResId kSoundOnly = 10014;
constexpr ResId kWidth = 10044;
constexpr ResId kHeight = 10045;
constexpr ResId kPicturesOnly = 10048;
constexpr ResId kUnknownRate = 10055;
constexpr ResId kFile = 10059;
constexpr ResId kVideoFormat = 10095;
constexpr ResId kImport = 10096;
constexpr ResId kReadingFiles = 10516;
constexpr ResId kPicturesAndSound = 11494;
constexpr ResId kChooseFiles = 11495;
constexpr ResId kBatchImport = 11508;
constexpr ResId kImportTo = 11510;
constexpr ResId kSeveralFiles = 11515;
constexpr ResId kContent = 11524;
// Has the same text as kBatchImport under an id of its own, as kImportMenuTitle has with kImport.
// Mixing them up shows no difference until one of the texts is reworded.
constexpr ResId kBatchImportTitle = 11539;
constexpr ResId kImportDroppedAtOnce = 11546;
constexpr ResId kEdlHandleSize = 11547;
constexpr ResId kImportOptions = 11548;
constexpr ResId kSyncUsingFileNames = 11553;
constexpr ResId kImportMenuTitle = 11554;
constexpr ResId kCopy = 11610;
constexpr ResId kLink = 11611;
constexpr ResId kTranscode = 11621;
constexpr ResId kFilesInArchive = 11717;
constexpr ResId kPicturesAndFurther = 12117;
constexpr ResId kFrameRate = 12235;
constexpr ResId kImportDroppedFiles = 14400;
} // namespace ImportTexts
