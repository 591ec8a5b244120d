/*
 * Keeps one picture per project in memory and has missing ones made in the background. A request
 * that finds no entry queues a ProjectThumbTask, which reads project.png or asks the remote
 * project space; its completion fills the cache and is then passed on to the requester. Pictures
 * can also be put in directly, which writes the file, replaces the entry and notifies listeners.
 * The cache is guarded by lock_, which is released before a task is queued, a requester called or
 * a notification issued. A null entry records that no picture could be made.
 */
#include "project/lobby/ProjectThumbManager.h"

#include "OS/GraphicPrimitives.h"
#include "OS/iFileManager.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iImageManager.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/media/ImageConverter.h"
#include "outside/media/ThumbnailRenderTaskQueue.h"
#include "outside/utility/AppPaths.h"
#include "project/lobby/ProjectViewBase.h"

namespace {

// Draws the whole of `image` (or its `source` part) scaled into a new host image of `size`;
// null when none can be made.
Zb::Ptr<iHostImage> drawScaled(const Zb::Ptr<iHostImage>& image, const Zb::Rectangle<int>& source, const XY<int>& size)
{
   Zb::Ptr<iHostImage> target = OS()->mediaServices()->createHostSurface(size);
   if (!target)
      return {};
   Zb::Ptr<iGraphicPrimitivesRenderer> renderer = target->getPrimitivesRenderer(true);
   if (!renderer)
      return {};
   ImageDescription record(Zb::Ptr<iImageBase>(image), XY<int>(0, 0), true);
   // The source is stretched over the whole target without regard to its proportions, so a caller
   // that wants no distortion passes a source of the target's shape.
   record.source = source;
   record.destination = Zb::Rectangle<int>(0, 0, size.x, size.y);
   record.opacity = 1.0f;
   renderer->renderMulti(&record, 1);
   return target;
}

// Writes "project.png"; the image manager writes a file whole (beside it, then renamed over
// the old one), so a reader never sees half a file.
bool writeThumbnail(const Cookie& project, const Zb::Ptr<iHostImage>& image)
{
   OS()->fileMgr()->createDirectory(ProjectViewBase::getUIStateFolder(project));
   return OS()->imageManager()->saveImage(image, ProjectThumbManager::thumbnailPath(project), 0);
}

} // namespace

ProjectThumbManager& ProjectThumbManager::instance()
{
   // Lives to the end of the process: render tasks may still call back during exit.
   static auto* manager = new ProjectThumbManager();
   return *manager;
}

// The file name is appended without a separator, so the folder has to come with one at its end.
LightweightString<wchar_t> ProjectThumbManager::thumbnailPath(const Cookie& project)
{
   return ProjectViewBase::getUIStateFolder(project) + L"project.png";
}

// The cache is keyed by project alone: a hit may have another size than the one asked for, and a
// stored null is a hit too. Two requests made before the first completes queue two tasks.
Zb::Ptr<iHostImage> ProjectThumbManager::requestThumb(const Cookie& project, const XY<int>& size,
                                                      const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
{
   {
      CriticalSectionScope hold(lock_);
      auto found = cache_.find(project);
      if (found != cache_.end())
         return found->second;
   }
   // Built on a plain pointer to the manager, which stays good because instance() never destroys
   // it.
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> completion(
      new MethodCallback<ProjectThumbManager, NotifyMsg, int>(this, &ProjectThumbManager::handleRenderCompletion));
   // The caller's callback travels as the task's payload, so that handleRenderCompletion can fill
   // the cache before calling it.
   Zb::Ptr<iBackgroundTask> task(
      new ProjectThumbTask(project, size, WidgetCallback(completion, project.asString()), Zb::Ptr<iObject>(callback)));
   ThumbnailRenderTaskQueue::instance()->queue(task, true);
   return {};
}

bool ProjectThumbManager::isThumbCached(const Cookie& project) const
{
   CriticalSectionScope hold(lock_);
   return cache_.count(project) != 0;
}

// Replaces whatever the cache holds, unlike a finished render, which only fills a gap. Null images
// and cookies of kind 'I' are ignored, so neither the file nor the entry is touched for them.
void ProjectThumbManager::addThumb(const Cookie& project, const Zb::Ptr<iHostImage>& image)
{
   if (!image || project.kind() == 'I')
      return;
   writeThumbnail(project, image);
   {
      CriticalSectionScope hold(lock_);
      cache_[project] = image;
   }
   // The project's cookie as text serves as both message name and notification type, so a listener
   // can register for a single project.
   const LightweightString<char> name = project.asString();
   issueNotification(NotifyMsg(name, Zb::Ptr<iObject>(image)), NotifyMsgTypeDictionary::instance().getType(name));
}

void ProjectThumbManager::addThumb(const Cookie& project, const Zb::Image::Surface& still)
{
   if (still.valid())
      addThumb(project, ProjectViewBase::stillAsImage(still));
}

int ProjectThumbManager::handleRenderCompletion(const NotifyMsg& message)
{
   const Zb::Ptr<ProjectThumbTask::CompletionData> data = message.getData<ProjectThumbTask::CompletionData>();
   if (!data)
      return 0;
   {
      CriticalSectionScope hold(lock_);
      // emplace leaves an existing entry alone, so a render that ends late does not overwrite a
      // picture that addThumb stored meanwhile.
      cache_.emplace(data->cookie_, data->image_);
   }
   if (auto requester = Zb::dynamicCast<iCallbackBase<int, NotifyMsg>>(data->payload_))
      requester->execute(message);
   return 0;
}

// Later requests go back to project.png or the remote space. Callers that still hold an image keep
// it.
void ProjectThumbManager::clear()
{
   CriticalSectionScope hold(lock_);
   cache_.clear();
}

// Blocks the calling thread until the queue reports itself empty, looking every 200 ms.
void ProjectThumbManager::abort()
{
   ThumbnailRenderTaskQueue* queue = ThumbnailRenderTaskQueue::instance();
   queue->clear();
   while (!queue->empty())
      OS()->threadMgr()->sleep(200);
}

Zb::Ptr<iHostImage> ProjectThumbManager::makeGreyscale(const Zb::Ptr<iHostImage>& image)
{
   Zb::Ptr<iHostImage> grey = ImageConverter::makeGreyscaleImage(image);
   return grey ? grey : image;
}

// Picks a 16:9 part of the screen. A wide screen loses a tenth of its height at top, bottom and
// left: 2560 x 1080 gives m = 108 and the rectangle 108,108 to 1644,972. A narrower one keeps its
// full width and is cut equally above and below: 1280 x 1024 gives h = 720, d = 152 and 0,152 to
// 1280,872. The height test also keeps a zero height out of the division.
Zb::Rectangle<int> ProjectThumbManager::screenshotBand(int width, int height)
{
   const float ratio = 1.7777778f;
   if (height > 0 && static_cast<float>(width) / static_cast<float>(height) >= ratio) {
      const int m = static_cast<int>(static_cast<float>(height) * 0.1f);
      return Zb::Rectangle<int>(m, m, m + static_cast<int>(static_cast<float>(height - 2 * m) * ratio), height - m);
   }
   const int h = static_cast<int>(static_cast<float>(width) / ratio);
   const int d = (height - h) / 2;
   return Zb::Rectangle<int>(0, d, width, d + h);
}

Zb::Ptr<iHostImage> ProjectThumbManager::takeScreenshot()
{
   // 16:9 like the band, so the picture is scaled without distortion.
   static const XY<int> kTargetSize(480, 270);
   Zb::Ptr<iHostImage> grab = OS()->mediaServices()->grabScreen(XY<int>(0, 0));
   if (!grab)
      return {};
   const XY<int> size = grab->getSize();
   return drawScaled(grab, screenshotBand(size.x, size.y), kTargetSize);
}

ProjectThumbTask::ProjectThumbTask(const Cookie& project, const XY<int>& size, const WidgetCallback& callback,
                                   const Zb::Ptr<iObject>& payload)
   : cookie_(project), size_(size), callback_(callback), payload_(payload)
{
}

// Falls back to the unscaled image when no scaled copy can be made, so the result may differ from
// size_; null means that the file could not be loaded.
Zb::Ptr<iHostImage> ProjectThumbTask::loadScaled(const LightweightString<wchar_t>& path) const
{
   Zb::Ptr<iHostImage> image = OS()->imageManager()->loadImage(path);
   if (!image)
      return {};
   const XY<int> own = image->getSize();
   if (own.x == size_.x && own.y == size_.y)
      return image;
   Zb::Ptr<iHostImage> scaled = drawScaled(image, Zb::Rectangle<int>(0, 0, own.x, own.y), size_);
   return scaled ? scaled : image;
}

Zb::Ptr<iHostImage> ProjectThumbTask::generateThumbFromRepositoryClip() const
{
   iRemoteProjectSpace* remote = ProjectSpacesManager::getResourceForRemoteProjectSpace(getProjectsBaseDirectory());
   return remote ? remote->getThumbnail(cookie_) : Zb::Ptr<iHostImage>();
}

void ProjectThumbTask::savePreview(const Zb::Ptr<iHostImage>& image) const
{
   if (!image)
      return;
   writeThumbnail(cookie_, image);
}

// An existing project.png is used as it is and not written again; only a newly fetched picture is
// saved, which spares the next run the fetch.
int ProjectThumbTask::run()
{
   const LightweightString<wchar_t> path = ProjectThumbManager::thumbnailPath(cookie_);
   Zb::Ptr<iHostImage> image;
   if (OS()->fileMgr()->fileExists(path)) {
      image = loadScaled(path);
   } else {
      // Stills rendered from the project's own edits need the render engine, which this
      // build does not have; the repository's picture is the other source.
      if (ProjectSpacesManager::isRemoteProjectSpace(getProjectsBaseDirectory()))
         image = generateThumbFromRepositoryClip();
      savePreview(image);
   }
   // Completion is reported for a null image too: the cache then records the failure, and the
   // requester stops waiting.
   Zb::Ptr<ProjectThumbTask::CompletionData> data(new CompletionData);
   data->cookie_ = cookie_;
   data->image_ = image;
   data->payload_ = payload_;
   callback_.execute(Zb::Ptr<iObject>(data));
   return image ? 1 : 0;
}
