/*
 * Wraps the files of a drag in holders and passes them to the window of the root canvas, which
 * carries the drag on. A holder keeps its own copy of the file record, so the caller's list need
 * not outlive the call.
 */
#include "outside/toolkit/DragFilesToOS.h"

#include "OS/Ptr.h"
#include "OS/iFileHolder.h"
#include "OS/iRootWindow.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Glib.h"

namespace {

class DraggedFileHolder : public iFileHolder
{
public:
   explicit DraggedFileHolder(const Glib::DraggedFile& file) : file_(file) {}
   LightweightString<wchar_t> getFileName() const override { return file_.path; }
   // The empty function is tested first, because calling an empty std::function throws; without a
   // function the file counts as there.
   bool waitForAvailability() const override { return !file_.waitForAvailability || file_.waitForAvailability(); }

private:
   Glib::DraggedFile file_;
};

} // namespace

bool Glib::dragFilesToOS(const std::vector<DraggedFile>& files)
{
   iRootWindow* window = glib_rootcanvas() ? glib_rootcanvas()->getWindow() : nullptr;
   if (!window)
      return false;
   std::vector<Zb::Ptr<iFileHolder>> holders;
   // Files with an empty path are left out; when that leaves none, no drag starts.
   for (const DraggedFile& file : files)
      if (!file.path.empty())
         holders.push_back(Zb::Ptr<iFileHolder>(new DraggedFileHolder(file)));
   if (holders.empty())
      return false;
   window->dragFiles(holders);
   return true;
}
