#pragma once

#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"

#include <atomic>
#include <cstdint>
#include <vector>

class iFullscreenPreview;

// The user interface's play manager: the play speed (1024 normal forward speed, negative
// backwards, 0 stopped) and the transport operations. Made once, recorded once
// ("UifPlayManager::instance"); each operation is recorded with its arguments, and the
// speed it sets is what playSpeed() reports. Safe from any thread.
class MEDIA_API UifPlayManager
{
public:
   static UifPlayManager* instance();

   // Plays at speed (0 stops).
   void ispeed(int32_t speed);
   int32_t playSpeed() const { return speed_.load(); }
   bool playInProgress() const { return playing_.load(); }
   // Stops play; the speed becomes 0.
   void stopPlay(bool flag);
   // Halts play at once (without running the stop's tidy-up); the speed becomes 0.
   void halt();
   // Plays the views of a playback group together at normal speed.
   void playGroup(const std::vector<Zb::Ptr<iObject>>& views);
   // Cuts the live edit to source n (0 for source 1); -1 until the first cut.
   void liveCut(int32_t source);
   int32_t lastLiveCut() const { return liveCut_.load(); }
   // TransitStatus::Manager::twinPreview of the play manager.
   void twinPreview();
   // The full-screen preview the play manager calls (not owned; null until set).
   void setFullscreenPreview(iFullscreenPreview* preview) { fullscreenPreview_.store(preview); }
   iFullscreenPreview* getFullscreenPreview() const { return fullscreenPreview_.load(); }

   UifPlayManager(const UifPlayManager&) = delete;
   UifPlayManager& operator=(const UifPlayManager&) = delete;

private:
   UifPlayManager() = default;

   std::atomic<int32_t> speed_{0};
   std::atomic<bool> playing_{false};
   std::atomic<int32_t> liveCut_{-1};
   std::atomic<iFullscreenPreview*> fullscreenPreview_{nullptr};
};

// The software shuttle of the console handlers (journal).
MEDIA_API void handlers_software_shuttle_increment();
MEDIA_API void handlers_software_shuttle_decrement();

// The keyframes of the effect being edited (journal).
namespace CompoundEffectMonitor {
MEDIA_API void moveToAdjacentKeyframe(bool next);
}
