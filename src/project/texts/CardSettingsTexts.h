#pragma once

#include "misc/ResourceStrings.h"

// The texts of the project card's media, stereoscopic, proxy and custom metadata panels that the code
// names (CardSettingsTexts.cpp adds them).
namespace CardSettingsTexts {
constexpr ResId kNone = 10005;
constexpr ResId kSelectedItems = 10027;
constexpr ResId kHeight = 10058;
constexpr ResId kType = 10086;
constexpr ResId kMediaInLocationsStays = 10193;
constexpr ResId kLowResolution = 10259;
constexpr ResId kValue = 10334;
constexpr ResId kMarkerFields = 10565;
constexpr ResId kQuality = 10675;
constexpr ResId kFieldType = 10697;
constexpr ResId kRemove = 10774;
constexpr ResId kAction = 10906;
constexpr ResId kMove = 10909;
constexpr ResId kCopy = 10911;
constexpr ResId kImage = 11479;
constexpr ResId kChooseRelocationTarget = 11570;
constexpr ResId kChooseFolderMedia = 11998;
constexpr ResId kRemoveTaggedMediaLocations = 12000;
constexpr ResId kDetails = 12001;
constexpr ResId kMediaFolders = 12002;
constexpr ResId kLocation = 12003;
constexpr ResId kChooseImage = 12213;
constexpr ResId kFramingBoxes = 12229;
constexpr ResId kField = 12416;
constexpr ResId kAssetFields = 12443;
// The stereoscopic modes 1 to 12, in order.
constexpr ResId kStereoLeftEyeOnly = 12543;
// The output targets 1 to 4, in order.
constexpr ResId kViewer = 12555;
// The proxy levels, lowest first, up to 13806.
constexpr ResId kProxyLow = 13803;
constexpr ResId kSource = 13807;
constexpr ResId kIntra = 13832;
constexpr ResId kNoProxyCodec = 13833;
constexpr ResId kHighResolution = 13834;
constexpr ResId kAssetNoun = 14155;
constexpr ResId kCopyFromProject = 14205;
constexpr ResId kNoFieldsYet = 14206;
constexpr ResId kRemoveTaggedFields = 14207;
constexpr ResId kOneValueFromList = 14208;
constexpr ResId kAnyValuesFromList = 14209;
constexpr ResId kChoice = 14210;
constexpr ResId kMultipleChoice = 14211;
constexpr ResId kYesNo = 14212;
constexpr ResId kText = 14213;
constexpr ResId kNumber = 14214;
constexpr ResId kTime = 14215;
constexpr ResId kDate = 14216;
constexpr ResId kDateTime = 14217;
constexpr ResId kValues = 14218;
constexpr ResId kMarkerNoun = 14219;
} // namespace CardSettingsTexts
