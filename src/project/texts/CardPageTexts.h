/*
 * Gives names to the resource numbers of the card's texts, so that code can say kVideo and not
 * 10053. Only numbers are held here; the wording stands beside the same numbers in
 * CardPageTexts.cpp. The compiler does not compare the two, so a number changed in one place has
 * to be changed in the other.
 */
#pragma once

#include "misc/ResourceStrings.h"

// The texts of the project card's frame, video page and audio page that the code names
// (CardPageTexts.cpp adds them).
namespace CardPageTexts {
constexpr ResId kVideo = 10053;
constexpr ResId kAudio = 10054;
constexpr ResId kSecondArc = 10195;
constexpr ResId kFirstArc = 10196;
constexpr ResId kLicence = 11320;
constexpr ResId kMonitorDelay = 11920;
constexpr ResId kFullFrameSd = 11933;
constexpr ResId kSampleRate = 12208;
constexpr ResId kGpuImageFormat = 12254;
constexpr ResId kSoftCut = 12258;
constexpr ResId kCompleted = 12525;
constexpr ResId kApplyDecodeSettings = 13042;
constexpr ResId kMedia = 13043;
constexpr ResId kLocations = 13044;
constexpr ResId kFormat = 13307;
constexpr ResId kLetterbox = 13308;
constexpr ResId kStereoscopic = 13310;
constexpr ResId kLetterboxToFit = 13311;
constexpr ResId kCropToFill = 13312;
constexpr ResId kStretch = 13313;
constexpr ResId kEightBit = 13314;
constexpr ResId kSixteenBit = 13315;
// The wording for this is the figure "0", not a word.
constexpr ResId kNoSoftCut = 13316;
constexpr ResId kViewLut = 13344;
// The proxy levels full, half and quarter, in order.
constexpr ResId kProxyFull = 13445;
constexpr ResId kProxyHalf = 13446;
constexpr ResId kProxyQuarter = 13447;
// Follows directly on the proxy levels: an offset of 2 from kProxyFull gives kProxyQuarter
// (13447), but 3 lands here.
constexpr ResId kProxyPlayback = 13448;
constexpr ResId kBackUp = 13714;
constexpr ResId kRunning = 13773;
constexpr ResId kProxies = 13801;
constexpr ResId kTranscoding = 13802;
constexpr ResId kSixteenBitFloat = 13893;
constexpr ResId kThirtyTwoBitFloat = 13894;
constexpr ResId kApplyVfrCorrection = 13939;
constexpr ResId kDragDropFormat = 13950;
constexpr ResId kSampleRateConversion = 14023;
constexpr ResId kFast = 14024;
constexpr ResId kBest = 14026;
constexpr ResId kCustomFormats = 14259;
} // namespace CardPageTexts
