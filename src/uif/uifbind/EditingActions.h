/*
 * Declares the functions that the table in EditingCommands.cpp ties to command names and keys, and
 * the helpers with which they find their view. A command that takes a context usually starts from
 * getTarget, which can move the focus, while many without arguments ask for the editable record
 * machine instead. The segment and edit group is implemented in EditActions.cpp; setProxyLevel
 * stands beside the command table. Functions with a Vob or other parameters of their own do not
 * fit the command form and are called directly by other code.
 */
#pragma once

#include "outside/editing/LogType.h"
#include "outside/editing/Vob.h"
#include "outside/utility/CommandMapRec.h"

// The functions behind the editing commands. Each runs on the user-interface thread, called
// by the command map with a context or without arguments, and does nothing when the view it
// works on is missing.

// Finding the view ------------------------------------------------------------------------------
// The context's view (the focus moves to it first when it is not the play machine), else the
// play machine.
Vob* getTarget(const Cmd::Context& context);
// The record machine unless it is read-only or editing is not allowed; else null.
Vob* findEditableView();
// Whether editing is allowed (the permissions manager's editing capability).
bool isEditingAllowed();
void giveFocusTo(Vob* view);
bool isLiveEditPossible();

// Transport, navigation, nudge, marks, cues, focus, undo, zoom ----------------------------------
void play();
void stopPlaying();
void playBackwards(const Cmd::Context& context);
void play2x(const Cmd::Context& context);
void playBackwards2x(const Cmd::Context& context);
void playHalf(const Cmd::Context& context);
void playBackwardsHalf(const Cmd::Context& context);
void playFasterFwd(const Cmd::Context& context);
void playFasterRev(const Cmd::Context& context);
void togglePlay(const Cmd::Context& context);
void togglePlayReverse(const Cmd::Context& context);
void setupPreviewMode();
void twinPreview();
void shuttleInc();
void shuttleDec();
// Eight separate functions without arguments, so that registerLiveCutCommands can hold them in an
// array; liveCut1 becomes "Live cut source 1". A ninth needs a larger array and loop there.
void liveCut1();
void liveCut2();
void liveCut3();
void liveCut4();
void liveCut5();
void liveCut6();
void liveCut7();
void liveCut8();
// Steps the proxy playback level on by one with each call: 0, 1, 2 and back to 0.
void setProxyLevel();

void nextEvent(const Cmd::Context& context);
void prevEvent(const Cmd::Context& context);
void nextCut(const Cmd::Context& context);
void prevCut(const Cmd::Context& context);
void goToNextCueMarker(const Cmd::Context& context);
void goToPreviousCueMarker(const Cmd::Context& context);
void jumpToStart(const Cmd::Context& context);
void jumpToEnd(const Cmd::Context& context);
void selectRight();
void selectLeft();
void selectStart();
void selectEnd();
void goToMarkIn();
void goToMarkOut();
void nextKeyframe();
void prevKeyframe();

// Takes its view and frame count directly and so cannot stand in the command table; the commands
// for it are the PlayMachine variants below.
void nudge(Vob* view, int frames);
void nudgeLeft(Vob* view, Cmd::eCallType callType);
void nudgeRight(Vob* view, Cmd::eCallType callType);
void nudgePlayMachineRight(const Cmd::Context& context);
void nudgePlayMachineLeft(const Cmd::Context& context);
void nudgePlayMachineRight10(const Cmd::Context& context);
void nudgePlayMachineLeft10(const Cmd::Context& context);
void selectNudgeRight(const Cmd::Context& context);
void selectNudgeLeft(const Cmd::Context& context);
void slipMulticamSyncRight(const Cmd::Context& context);
void slipMulticamSyncLeft(const Cmd::Context& context);

void markPlayMachine(const Cmd::Context& context);
void markOutPlayMachine(const Cmd::Context& context);
void unmarkPlayMachine(const Cmd::Context& context);
void clearIn(const Cmd::Context& context);
void clearOut(const Cmd::Context& context);
void swapCurrentAndMark(const Cmd::Context& context);
void markToEndOfSeg();
void markSeg();
void alignMarksOutWithIn();
void alignMarksInWithOut();

void addCue(const Cmd::Context& context);
void addCueNoDialogue();
void toggleCue(const Cmd::Context& context);
void removeCue();
void clearAllCueMarkers(const Cmd::Context& context);

void swapSourceAndRecord();
void switchToSource();
void switchToRecord();
void switchToLastSource();
void undoRecordMachine();
void redoRecordMachine();
void undoFocus();
void redoFocus();
void zoomInTimeline();
void zoomOutTimeline();
void toggleTimelineZoom();

// Segment and edit operations --------------------------------------------------------------------
bool autoCreateRecEdit(int op);
// The insert and replace commands first offer the work to autoCreateRecEdit, and edit the existing
// record machine when that returns false. The two backwards variants skip this offer.
void insert(const Cmd::Context& context);
void insertPreserveSync();
void insertNextPreserveSync();
void insertAndJump(const Cmd::Context& context);
void backwardsInsert();
void replace(const Cmd::Context& context);
void replaceAndJump(const Cmd::Context& context);
void backwardsReplace();
// Remove and deleteSection share one order: selected audio nodes, then selected segments, then the
// normal edit.
void remove(const Cmd::Context& context);
void deleteSection(const Cmd::Context& context);
void fill(const Cmd::Context& context);
void emptyCut();
void trimRecordMachineLeft();
void trimRecordMachineRight();
void trimRecordMachinePrevious();
void trimRecordMachineNext();
void slipShot();
void slideShot();
// Performs the actions of trimRecordMachinePrevious and trimRecordMachineLeft, in that order, with
// the refresh held off.
void moveCut();
void toggleUnjoinAll();
// Does not unjoin anything when all cuts are joined, unlike toggleUnjoinAll, though it stops
// playback all the same.
void rejoinAll();
// 1 activates, 2 inverts, other values deactivate the selected segments. The three functions after
// it are this one with a fixed action.
void changeSegmentStatus(int action);
void deactivateSelectedSegments();
void activateSelectedSegments();
void toggleActivateSelectedSegments();
void activateAllSegments();
void selectAllSegments(const Cmd::Context& context);
void deselectAllSegments(const Cmd::Context& context);
void deleteSelectedSegments();
void removeSelectedSegments();
// Works on the segment at the current time, not on the selection; the same goes for removeSegment.
void deleteSegment();
void removeSegment();
// Shows a message when there is no record machine to work on, where most of this group stays
// silent.
void deleteSelection();
void closeGaps();
void simplifyRecordMachine();
void editMoveTrack();
void editSwapTrack();
void editCopyTrack();
void cycleEffectInputs();
void addFades();
void speedSequenceSegment(const Cmd::Context& context);
void renderSequence();
// Starts from the play machine's edit and shows the resulting copy as a tile at the mouse
// position.
void unrenderAll();
// Each macroStart needs its macroEnd, since the display refresh stays off until the outermost
// bracket closes.
void macroStart();
void macroEnd();
// The open command-macro brackets (-1 after an unbalanced macroEnd).
int macroDepth();

// Logs, sequences, clipboard, tracks, images, small panels -------------------------------------
void makeSubClip(const Cmd::Context& context);
void makeSync();
// Takes a counted pointer and a log type, so it is for direct calls and not for the command table.
void makeLog(const Zb::Ptr<Vob>& view, eLogType logType);
void copyMarkedSection();
void revealSourceClip();
void stepSequenceNumber();
void newSequenceChooseSettings(const Cmd::Context& context);
void newSequenceCurrentSettings();
void makeSequenceCopy(const Cmd::Context& context);
void addSequenceVariantsToProject();
void exportAllSequenceVariants();
void exportSelectedSequenceVariants();
void copyToClipboard();
void cutToClipboard();
void insertFromClipboard();
void replaceFromClipboard();
void insertFromClipboard2();
void replaceFromClipboard2();
void sourceClipboard();
// The track number comes in the context's data and counts from 1 for the toggle and enable-only
// commands, so "Toggle V1" carries 1.
void toggleVideoTrack(const Cmd::Context& context);
void toggleVFXTrack(const Cmd::Context& context);
void toggleAudioTrack(const Cmd::Context& context);
void enableOnlyVideoTrack(const Cmd::Context& context);
void enableOnlyAudioTrack(const Cmd::Context& context);
void enableAllExceptVideoTrack(const Cmd::Context& context);
void enableAllExceptAudioTrack(const Cmd::Context& context);
void enableAllTracks();
void enableNoTracks();
void invertEnabledTracks();
void toggleSelectAllTracks();
// Mute and solo get their track counted from 0, unlike the toggles above: "Toggle Mute A1" carries
// 0.
void toggleMuteAudioTrack(const Cmd::Context& context);
void toggleSoloAudioTrack(const Cmd::Context& context);
void addVideoTrack();
void addAudioTrack();
void showAddTracksPanel();
void minimiseAllTracks(const Cmd::Context& context);
void saveSequenceImage();
void saveFocusImage();
// Takes the view to save from, which keeps it out of the command table; saveSequenceImage and
// saveFocusImage are the commands.
void saveCurrentFrame(Vob* view);
void focusAsEd2();
void dumpReclaimables();
void queryNudgeForwards();
void queryNudgeBackwards();
