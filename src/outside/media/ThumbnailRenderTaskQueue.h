#pragma once

#include "OS/ZbExport.h"
#include "outside/utility/BackgroundTaskQueueBase.h"

// The queue that makes thumbnails ("Thumbnail Render", an internal queue), one task at a
// time on a worker thread of its own. One per process: use instance().
class MEDIA_API ThumbnailRenderTaskQueue : public BackgroundTaskQueueBase
{
public:
   // Made on first use; lives for the process (it stops at shut-down).
   static ThumbnailRenderTaskQueue* instance();

   ~ThumbnailRenderTaskQueue() override;

private:
   ThumbnailRenderTaskQueue();
};
