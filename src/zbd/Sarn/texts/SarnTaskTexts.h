/*
 * Names the numbers of the texts that tasks and jobs look up, for example when Uploader writes to
 * its log. A text is found by its number alone, so a new constant must not reuse one from here or
 * from SarnPanelTexts.h, whose numbers fall in between these: 13959 and 13960 belong to the
 * panels, 13961 to 13964 to the tasks.
 */
#pragma once

#include "misc/ResourceStrings.h"

// The texts of the Sarn module's tasks and jobs that its code names (SarnTaskTexts.cpp adds them).
namespace SarnTaskTexts {
constexpr ResId kSequenceProxyFailed = 2011;
constexpr ResId kScanNormal = 10009;
constexpr ResId kArchive = 10084;
constexpr ResId kDone = 10243;
constexpr ResId kFinished = 11609;
constexpr ResId kExportAutomatic = 12519;
constexpr ResId kUpdatingOnServer = 12843;
constexpr ResId kDimensions = 13208;
constexpr ResId kSynchronisingProject = 13383;
constexpr ResId kProxy = 13444;
constexpr ResId kLocation = 13552;
constexpr ResId kMediaSpaceMadeAgain = 13574;
// Uploader logs this for several causes: a file that is not a regular one, one without a content
// hash and one that cannot be opened. Its $FILE$ mark is replaced by the local name.
constexpr ResId kFileEmpty = 13680;
// Logged with the file name in place of $FILE$ before the file is hashed or opened, whereas
// kSendingFile follows once it is open.
constexpr ResId kUploadingFile = 13681;
constexpr ResId kExportingAAF = 13682;
constexpr ResId kAAFExportFailed = 13683;
constexpr ResId kSendingFile = 13684;
// Takes the server's reply in place of $MSG$, not a file name.
constexpr ResId kUploadRefused = 13685;
// Logged once for each file whose upload is stopped, so one cancel can write it several times.
constexpr ResId kUploadCancelled = 13686;
constexpr ResId kExportComplete = 13688;
constexpr ResId kSequenceNotUploaded = 13689;
constexpr ResId kUploadingSequence = 13739;
constexpr ResId kUploadingAAF = 13740;
constexpr ResId kScan = 13742;
constexpr ResId kScanQuick = 13743;
constexpr ResId kScanFull = 13744;
constexpr ResId kScanCancelledOnServer = 13745;
constexpr ResId kQueuedOnServer = 13746;
constexpr ResId kPictureNotCopied = 13747;
constexpr ResId kAnswerUnreadable = 13748;
constexpr ResId kScanQueued = 13750;
constexpr ResId kAssetsFound = 13775;
constexpr ResId kStartingScan = 13776;
constexpr ResId kJobNotStopped = 13777;
constexpr ResId kSentToServer = 13778;
constexpr ResId kRequestNotTaken = 13780;
constexpr ResId kJobQueued = 13791;
constexpr ResId kJobWithoutOutcome = 13793;
constexpr ResId kAutomation = 13794;
constexpr ResId kNothingToSend = 13795;
constexpr ResId kLeftOutNotOnServer = 13796;
constexpr ResId kJobErrors = 13838;
constexpr ResId kJobWarnings = 13839;
constexpr ResId kArchiveTransfer = 13961;
constexpr ResId kTransfer = 13962;
constexpr ResId kNoNearlineSpace = 13963;
constexpr ResId kNoOnlineSpace = 13964;
constexpr ResId kSearchStatus = 13980;
constexpr ResId kShowServerLog = 13997;
constexpr ResId kProxiesMade = 14030;
constexpr ResId kServerAsset = 14038;
constexpr ResId kRescan = 14093;
constexpr ResId kNoMediaFileToScan = 14148;
constexpr ResId kNoLocalFileToUpload = 14178;
constexpr ResId kOnline = 14185;
constexpr ResId kOffline = 14186;
constexpr ResId kArchived = 14187;
constexpr ResId kRestoreAll = 14302;
constexpr ResId kRestorePartsOfAll = 14303;
constexpr ResId kRestore = 14304;
constexpr ResId kRestorePart = 14305;
constexpr ResId kEditNotUploaded = 14320;
constexpr ResId kExportAAF = 14386;
constexpr ResId kExportAAFForGrading = 14387;
constexpr ResId kExportXMLFCPX = 14388;
constexpr ResId kExportXMLFCP7 = 14389;
constexpr ResId kUploadingXML = 14410;
constexpr ResId kXMLExportFailed = 14411;
constexpr ResId kLookingForChanges = 14628;
constexpr ResId kBringingInChanges = 14629;
constexpr ResId kAssetsChanged = 14648;
} // namespace SarnTaskTexts
