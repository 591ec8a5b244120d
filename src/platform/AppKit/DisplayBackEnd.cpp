/*
 * Chooses the back end that shows the simulated windows and supplies the default backing store and
 * the walk over OpenGL views. The first call of current makes the choice from the environment and
 * stores it in WindowServerState, where later calls find it.
 */
#include "platform/AppKit/DisplayBackEnd.h"

#include "platform/AppKit/NSOpenGLView.h"
#include "platform/AppKit/WindowServerState.h"
#include "platform/AppKit/X11Display.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A backing store in ordinary memory.
class HeapStore final : public BackingStore
{
public:
   // The base is initialised before memory_, so get() still sees the array when its pointer is
   // handed over; the move comes after.
   HeapStore(std::unique_ptr<uint32_t[]> memory, size_t width, size_t height)
      : BackingStore(memory.get(), width, height), memory_(std::move(memory))
   {
   }

private:
   std::unique_ptr<uint32_t[]> memory_;
};

bool headless()
{
   const char* headless = std::getenv("ZB_HEADLESS");
   // An empty value counts as not set; any other, even "0", means headless.
   return headless && *headless;
}

} // namespace

std::unique_ptr<DisplayBackEnd> chooseDisplayBackEnd()
{
   const char* display = std::getenv("DISPLAY");
   if (headless() || !display || !*display)
      return std::make_unique<NoDisplay>();
   std::string why;
   if (std::unique_ptr<X11Display> x11 = X11Display::connect(display, why))
      return x11;
   // Asked for a display and not given one: the process is told (no screens, so no window
   // can be placed) rather than left running where nobody sees it.
   const std::string line = "WindowServer: cannot connect to the X display \"" + std::string(display) + "\": " + why +
                            " (ZB_HEADLESS=1 runs without a display)\n";
   std::fputs(line.c_str(), stdout);
   std::fflush(stdout);
   std::fputs(line.c_str(), stderr);
   WindowServerState::get().removeScreens();
   return std::make_unique<NoDisplay>();
}

DisplayBackEnd& DisplayBackEnd::current()
{
   auto& state = WindowServerState::get();
   std::call_once(state.displayChosen, [&] {
      // A back end already put into the state is kept.
      if (!state.display)
         state.display = chooseDisplayBackEnd();
   });
   return *state.display;
}

std::unique_ptr<BackingStore> DisplayBackEnd::makeBackingStore(size_t width, size_t height)
{
   // make_unique zeroes the array, which BackingStore promises.
   return std::make_unique<HeapStore>(std::make_unique<uint32_t[]>(width * height), width, height);
}

void forEachOpenGLView(NSView* root, const std::function<void(NSOpenGLView*, NSRect)>& visit)
{
   // A hidden view hides its whole subtree, so the walk stops here.
   if (!root || root->isHidden())
      return;
   if (auto* view = dynamic_cast<NSOpenGLView*>(root))
      visit(view, view->convertRectToView(view->bounds(), nullptr));
   for (NSView* sub : root->subviews())
      forEachOpenGLView(sub, visit);
}
