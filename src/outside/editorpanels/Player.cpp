/*
 * Shows a view's edit as a named picture, and builds on that a viewer with a ruler, a lock button
 * and a context menu. A dropped item goes through canAccept and accept to setEdit, which changes
 * the view and redraws. Edit notifications come back through handleEditAltered and redraw only
 * when they concern the edit on show. Both classes measure from the same user area, indent and
 * ruler height, so the picture, the ruler row and the minimum size have to change together.
 */
#include "outside/editorpanels/Player.h"

#include "OS/iFont.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/VobManager.h"
#include "outside/editorpanels/Timeline.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/ImageButton.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"

#include <algorithm>
#include <cstdlib>

iAssetContainer::~iAssetContainer() = default;
iEditContainer::~iEditContainer() = default;

// Player ---------------------------------------------------------------------------------------

Player::InitArgs::InitArgs(const Zb::Ptr<Vob>& view, unsigned options) : vob(view), displayOptions(options)
{
}

Player::Player(const InitArgs& args) : StandardPanel(args), displayOptions_(args.displayOptions)
{
   setIdString("Player");
   setVob(args.vob);
   // The callback is bound to this object, so the guard is kept in guards_ for as long as the
   // player should hear of altered edits.
   guards_.push_back(EditManager::registerNotification(makeUIThreadCallback(this, &Player::handleEditAltered, true),
                                                       EditManager::editAlteredMsgType_));
}

Player::~Player()
{
   // Gives up the notification guards first, before the members that a callback would use are
   // destroyed.
   guards_.clear();
   dropIndicator_.deleteGlob();
}

EditPtr Player::getEdit() const
{
   // The qualified name picks the base's version; a plain getEdit() here would call this method
   // again without end.
   return VobClient::getEdit();
}

Cookie Player::getAssetID() const
{
   const EditPtr edit = getEdit();
   return edit ? edit->getCookie() : Cookie();
}

// Leaves an indent on all sides and a ruler row at the bottom, whether or not a ruler exists. With
// a user area of 200 x 100 from (0, 0), indent 4, ruler 16 and gap 4, the picture runs from (4,
// 24) to (196, 96). In a panel too small for this the corners are clamped to give an empty
// rectangle, never an inverted one, and draw relies on that.
Zb::Rectangle<int> Player::getAreaForImages() const
{
   const Zb::Rectangle<int> ua = getUserArea();
   const int indent = UifStd::getIndentWidth();
   const int bottom = ua.y0 + indent + TimecodeRuler::calcHeight() + UifStd::getWidgetGap();
   const int x0 = std::min(ua.x0 + indent, ua.x1);
   const int y0 = std::min(bottom, ua.y1);
   return Zb::Rectangle<int>(x0, y0, std::max(x0, ua.x1 - indent), std::max(y0, ua.y1 - indent));
}

Zb::Rectangle<int> Player::calcDisplayArea(int) const
{
   return getAreaForImages();
}

Zb::Rectangle<int> Player::getFrameRect() const
{
   const Zb::Rectangle<int> p = getAreaForImages();
   return Zb::Rectangle<int>(p.x0 - 1, p.y0 - 1, p.x1 + 1, p.y1 + 1);
}

Zb::Rectangle<int> Player::getAcceptabilityIndicationRegion() const
{
   const Zb::Rectangle<int> p = getAreaForImages();
   return Zb::Rectangle<int>(getX() + p.x0, getY() + p.y0, getX() + p.x1, getY() + p.y1);
}

bool Player::canAccept(DragDropItemType type, eDropReason) const
{
   return type == 1 || type == 3;
}

// The drag type alone is not enough: an item of type 1 or 3 is still refused when it is no edit
// container or its container has no edit.
bool Player::canAccept(DragDropItem* item, eDropReason reason) const
{
   if (!item || !canAccept(item->dragDropType(), reason))
      return false;
   const auto* container = dynamic_cast<iEditContainer*>(item);
   return container && container->getEdit();
}

// Checks the container again but not the drag type, which is left to canAccept.
bool Player::accept(DragDropItem* item, eDropReason)
{
   auto* container = dynamic_cast<iEditContainer*>(item);
   if (!container || !container->getEdit())
      return false;
   setEdit(container, false);
   return true;
}

void Player::indicateAcceptability(DragDropItem*, eAcceptance acceptance)
{
   if (acceptance != eAcceptable) {
      dropIndicator_.deleteGlob();
      return;
   }
   // An indicator already on show is kept, so repeated calls during one hover don't stack up
   // frames.
   if (!dropIndicator_.valid())
      dropIndicator_.set(makeDropIndicator(getDropIndicatorColour(), getAcceptabilityIndicationRegion(), 1), true);
}

// Does nothing when the item is null or has no edit, or when the player has no view. The view gets
// its new edit before the redraw modification is added, so the redraw concerns the new edit.
void Player::setEdit(iEditContainer* item, bool flag)
{
   const EditPtr edit = item ? item->getEdit() : EditPtr();
   Vob* vob = getVob();
   if (!edit || !vob)
      return;
   Journal::record("Player::setEdit", {edit->getCookie().asString().c_str(), flag ? "true" : "false"});
   vob->setEdit(edit, true);
   vob->addModification(VobModification(VobModification::eRedrawNeeded));
   redraw();
}

void Player::handleModifications(const EditModifications&, const VobModification&)
{
   redraw();
}

int Player::handleEditAltered(const NotifyMsg& message)
{
   const Zb::Ptr<EditManager::Modification> change = message.getData<EditManager::Modification>();
   if (!change || !change->getEdit())
      return 0;
   const EditPtr mine = getEdit();
   // Compares cookies rather than pointers, so the edit is recognised even when the message
   // carries another object for it.
   if (mine && mine->getCookie() == change->getEdit()->getCookie())
      handleModifications(change->getModifications(), change->getViewChange());
   return 0;
}

void Player::draw()
{
   StandardPanel::draw();
   const Palette palette = UifStd::getColourScheme();
   const Zb::Rectangle<int> p = getAreaForImages();
   // An empty picture ends the drawing here, so neither the name nor the frame appears in a panel
   // that is too small.
   if (p.x1 <= p.x0 || p.y1 <= p.y0)
      return;
   fillRect(p.x0, p.y0, p.x1, p.y1, NormalisedRGB(0.02f, 0.02f, 0.02f));
   if (const EditPtr edit = getEdit()) {
      const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
      const int gap = UifStd::getWidgetGap();
      // The name is shortened to leave a gap at each side: a picture 300 wide with a gap of 4
      // gives it 292.
      const LightweightString<wchar_t> name = ControlLook::elide(edit->getName(), font, p.x1 - p.x0 - 2 * gap);
      drawText(name, (p.x0 + p.x1) / 2, ControlLook::lineTop(p.y0, p.y1, font), font, palette.text(0), 2, 1, 0);
   }
   drawFrame();
}

void Player::drawFrame()
{
   const Zb::Rectangle<int> f = getFrameRect();
   Glob::drawFrame(f.x0, f.y0, f.x1, f.y1, UifStd::getColourScheme().window(5), 1);
}

// Viewer ---------------------------------------------------------------------------------------

namespace {

// Turns the settings into arguments before the base class is constructed, as Player takes them in
// its constructor. Base 0 lets strtoul read decimal, octal and hexadecimal, so "64" and "0x40"
// both switch the ruler on; text that is no number gives 0, no options.
Viewer::InitArgs argsFromSettings(const configb& settings, unsigned short width, unsigned short height)
{
   const unsigned options = unsigned(std::strtoul(settings.read<LightweightString<char>>("DisplayOptions").c_str(), nullptr, 0));
   Viewer::InitArgs args(VobManager::getVobWithId(settings.read<LightweightString<char>>("VOBID")), options);
   args.config = settings;
   args.width = width;
   args.height = height;
   return args;
}

} // namespace

Viewer::Viewer(const InitArgs& args) : Player(args)
{
   init();
}

Viewer::Viewer(const configb& settings, unsigned short width, unsigned short height)
   : Player(argsFromSettings(settings, width, height))
{
   init();
}

Viewer::~Viewer() = default;

// Shared by both constructors. As it runs during construction, the call to reshape reaches
// Viewer's own version and not a subclass's, and the undo and redo buttons are still null. A
// subclass that makes them has to lay out again.
void Viewer::init()
{
   setIdString("Viewer");
   if (getDisplayOptions() & kRulerOption) {
      ruler_ = createChild<TimecodeRuler>(TimecodeRuler::InitArgs(Zb::Ptr<Vob>(getVob()), 0));
      anchor_ = ruler_;
   }
   reshape();
}

Glob* Viewer::create(GlobCreationInfo*)
{
   Journal::record("Viewer::create");
   return nullptr;
}

// Only the top edge gets the border's extra top_: size 3 with top_ 20 gives 3 left, 23 top, 3
// right and 3 bottom. Negative values count as 0.
Viewer::BorderSizes Viewer::calcBorderSizes(unsigned, const StandardPanel::Border& border)
{
   const int size = std::max(0, border.getSize());
   return BorderSizes{size, size + std::max(0, border.top_), size, size};
}

// Adds up the same parts that getAreaForImages takes away. With the borders 3, 23, 3, 3, indent 4,
// ruler 16 and gap 4, the result is 174 x 144.
XY<int> Viewer::calcMinimumSize(unsigned, int, const StandardPanel::Border& border)
{
   const BorderSizes b = calcBorderSizes(0, border);
   const int indent = UifStd::getIndentWidth();
   return XY<int>(b.left + b.right + 2 * indent + 160,
                  b.top + b.bottom + 2 * indent + TimecodeRuler::calcHeight() + UifStd::getWidgetGap() + 90);
}

// Makes the button once; later calls return it and ignore their arguments. Since y runs upwards,
// the top gap is taken from the height: in a 400 x 300 viewer, gaps of 10 and a size of 60 x 20
// put its bottom-left corner at (330, 270).
Glob* Viewer::makeLockButton(int gapX, int gapY, const XY<int>& size)
{
   if (lockButton_)
      return lockButton_;
   GlobCreationInfo info(size.x, size.y);
   info.placement = GlobPlacement{GlobPlacement::eNone, std::max(0, width() - gapX - size.x), std::max(0, height() - gapY - size.y), 0};
   auto* button = createChild<PushButton>(info, nullptr, UIString(L"Lock"));
   button->setIdString("LockButton");
   button->requestCallback("lock", this);
   lockButton_ = button;
   showLockState();
   return lockButton_;
}

void Viewer::setLocked(bool locked)
{
   Journal::record("Viewer::setLocked", {locked ? "1" : "0"});
   locked_ = locked;
   showLockState();
}

// Without a button this does nothing, so setLocked may be called earlier; makeLockButton calls it
// again to show the state already set.
void Viewer::showLockState()
{
   auto* button = dynamic_cast<Button*>(lockButton_);
   if (!button)
      return;
   button->setLabel(UIString(locked_ ? L"Locked" : L"Lock"));
   button->setState(locked_ ? 1 : 0);
   button->setContextString(locked_ ? L"Unlock the viewer" : L"Lock the viewer to what it shows");
}

void Viewer::reviewMenu(const Event*)
{
   Journal::record("Viewer::menu", {getAssetID().asString().c_str()});
}

bool Viewer::handleMessageEvent(const LightweightString<char>&, Glob*)
{
   return false;
}

bool Viewer::handleMouseEvent(const Event&)
{
   return false;
}

// The overridable handlers come first, and one that returns true keeps the event from the lock
// button, the context menu and the panel. Returning 1 marks the event as taken.
int Viewer::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent) {
      if (handleMessageEvent(event.message_, event.sender_))
         return 1;
      // The sender is compared too, so a "lock" message from another widget doesn't toggle this
      // viewer.
      if (event.message_ == "lock" && lockButton_ && event.sender_ == lockButton_) {
         setLocked(!locked_);
         return 1;
      }
   } else if (mouse_event(event)) {
      if (handleMouseEvent(event))
         return 1;
      if (event.type_ == eMouseRightPress) {
         reviewMenu(&event);
         return 1;
      }
   }
   return Player::handleEvent(event);
}

void Viewer::resized()
{
   Player::resized();
   reshape();
}

void Viewer::reshape()
{
   const Zb::Rectangle<int> ua = getUserArea();
   const int indent = UifStd::getIndentWidth();
   const int gap = UifStd::getWidgetGap();
   // The undo and redo buttons sit at the right end of the ruler's row.
   int rowEnd = ua.x1 - indent;
   // Works from right to left, redo first, and a missing button takes no room. With a user area
   // from 0 to 400, indent 4, gap 4 and buttons 20 wide, redo lands at 376 and undo at 352, which
   // leaves rowEnd at 348.
   for (Glob* button : {static_cast<Glob*>(redoButton_), static_cast<Glob*>(undoButton_)})
      if (button) {
         button->setPos(std::max(0, rowEnd - button->width()), ua.y0 + indent);
         rowEnd = button->xpos() - gap;
      }
   // Placed after the buttons because it fills what they leave: in that example it is 344 wide,
   // from 4 to 348.
   if (ruler_) {
      ruler_->resize(std::max(0, rowEnd - ua.x0 - indent), TimecodeRuler::calcHeight());
      ruler_->setPos(ua.x0 + indent, ua.y0 + indent);
   }
   if (lockButton_)
      lockButton_->setPos(std::max(0, width() - 2 * indent - lockButton_->width()),
                          std::max(0, height() - 2 * indent - lockButton_->height()));
}
