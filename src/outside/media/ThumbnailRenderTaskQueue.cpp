#include "outside/media/ThumbnailRenderTaskQueue.h"

ThumbnailRenderTaskQueue* ThumbnailRenderTaskQueue::instance()
{
   // Never destroyed, so the queue outlives every user; it stops its worker at shut-down.
   static auto* holder = new Zb::Ptr<ThumbnailRenderTaskQueue>(new ThumbnailRenderTaskQueue());
   return holder->get();
}

ThumbnailRenderTaskQueue::ThumbnailRenderTaskQueue() : BackgroundTaskQueueBase(L"Thumbnail Render", eInternalQueue)
{
}

ThumbnailRenderTaskQueue::~ThumbnailRenderTaskQueue() = default;
