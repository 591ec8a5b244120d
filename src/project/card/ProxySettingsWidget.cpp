/*
 * Three drop-down menus show the project's proxy defaults and write each choice straight back to
 * them. The constructor fills the menus from the stored defaults; later a menu's message enters
 * through handleEvent, is matched to its menu in handleMessageEvent and ends in a ProxySettings
 * store. Type and height travel as text, made by asString and read back by fromString, while the
 * level travels as its menu position. The widget keeps no copy of the settings, so handlers that
 * need them read them again.
 */
#include "project/card/ProxySettingsWidget.h"

#include "outside/toolkit/UifStd.h"
#include "project/card/CardControls.h"
#include "project/texts/CardSettingsTexts.h"

namespace {

constexpr int kTypes = 5;
// kHeightTexts needs one entry for each value below this bound, because asString checks a height
// only against it before indexing the table.
constexpr int kHeights = 7;

// Searches by text because an entry's position need not equal its enum value. If the menu lacks
// the text, its selection is left untouched.
void selectByText(DropDownMenuButton* menu, const UIString& text)
{
   const unsigned short index = menu->getMenuData().findItem(text.getString());
   if (index != MenuData::kNoItem)
      menu->getMenuData().setSelectedItemPhysical(index, false);
}

} // namespace

ProxySettingsWidget::InitArgs::InitArgs(int width)
   : StandardPanel::InitArgs(width, 3 * UifStd::getRowHeight() + 2 * UifStd::getWidgetGap())
{
}

ProxySettingsWidget::ProxySettingsWidget(const InitArgs& args) : StandardPanel(args)
{
   setIdString("ProxySettingsWidget");
   const ProxySettings defaults = ProxySettings::getProjectDefaults();
   std::vector<MenuItem> types;
   // Types that are not allowed are listed too, as inactive entries, which handleType later
   // refuses.
   for (int type = 0; type < kTypes; ++type)
      types.emplace_back(asString(ProxySettings::eType(type)), LightweightString<char>(),
                         ProxySettings::isAllowed(ProxySettings::eType(type)));
   std::vector<MenuItem> levels;
   // The level texts must be four consecutive resources in the order of the level values, since an
   // entry's position is used as the level.
   for (int level = 0; level < 4; ++level)
      levels.emplace_back(UIString(CardSettingsTexts::kProxyLow + level));

   // With a row height of 20 and a gap of 4, the menus start at y1, y1 - 24 and y1 - 48, and the
   // last ends at y1 - 68: the 68 that InitArgs requests.
   const int row = UifStd::getRowHeight() + UifStd::getWidgetGap();
   const int top = getUserArea().y1;
   type_ = makeMenu("ProxyType", UIString(CardSettingsTexts::kType), types, top);
   height_ = makeMenu("ProxyHeight", UIString(CardSettingsTexts::kHeight), getHeights(defaults.type_), top - row);
   level_ = makeMenu("ProxyLevel", UIString(CardSettingsTexts::kQuality), levels, top - 2 * row);

   selectByText(type_, asString(defaults.type_));
   selectByText(height_, asString(defaults.height_));
   level_->getMenuData().setSelectedItemPhysical(static_cast<unsigned short>(defaults.level_), false);
}

ProxySettingsWidget::~ProxySettingsWidget() = default;

DropDownMenuButton* ProxySettingsWidget::makeMenu(const char* id, const UIString& title, const std::vector<MenuItem>& entries,
                                                  int top)
{
   const Zb::Rectangle<int> area = getUserArea();
   return CardControls::addTitledMenu(this, id, title, entries, area.x1 - area.x0,
                                      Glob::BottomLeft(area.x0, top - UifStd::getRowHeight()));
}

UIString ProxySettingsWidget::asString(ProxySettings::eType type)
{
   switch (int(type)) {
   case 0:
      return UIString(CardSettingsTexts::kNoProxyCodec);
   case 1:
      return UIString(CardSettingsTexts::kLowResolution);
   case 2:
      return UIString(CardSettingsTexts::kHighResolution);
   case 3:
      return UIString(L"CineForm");
   case 4:
      return UIString(CardSettingsTexts::kIntra);
   default:
      return UIString();
   }
}

UIString ProxySettingsWidget::asString(ProxySettings::eHeight height)
{
   static const wchar_t* const kHeightTexts[] = {L"", L"", L"240", L"360", L"480", L"720", L"1080"};
   // Height 0 takes its text from the resources, not the table. Height 3 gives "360"; -1 or 7
   // gives an empty text.
   if (height == 0)
      return UIString(CardSettingsTexts::kSource);
   return height > 0 && height < kHeights ? UIString(kHeightTexts[height]) : UIString();
}

ProxySettings::eType ProxySettingsWidget::fromString(const LightweightString<wchar_t>& text, ProxySettings::eType fallback)
{
   for (int type = 0; type < kTypes; ++type)
      if (asString(ProxySettings::eType(type)) == UIString(text))
         return ProxySettings::eType(type);
   return fallback;
}

// Inverts asString by trying each height in turn: "720" is found at height 5.
ProxySettings::eHeight ProxySettingsWidget::fromString(const LightweightString<wchar_t>& text, ProxySettings::eHeight fallback)
{
   for (int height = 0; height < kHeights; ++height)
      if (asString(ProxySettings::eHeight(height)) == UIString(text))
         return ProxySettings::eHeight(height);
   return fallback;
}

// Skipped heights shift the later positions: if a type allowed only 0, 3 and 5, position 2 would
// mean height 5. That is why the choice is read back by text.
std::vector<MenuItem> ProxySettingsWidget::getHeights(ProxySettings::eType type)
{
   std::vector<MenuItem> heights;
   for (int height = 0; height < kHeights; ++height)
      if (ProxySettings::isAllowed(type, ProxySettings::eHeight(height)))
         heights.emplace_back(asString(ProxySettings::eHeight(height)));
   return heights;
}

int ProxySettingsWidget::handleType(const NotifyMsg&)
{
   ProxySettings defaults = ProxySettings::getProjectDefaults();
   const unsigned short chosen = type_->getMenuData().getSelectedItem();
   if (chosen != MenuData::kNoItem && !type_->getMenuData().getItem(chosen).isEnabled()) {
      // An inactive entry is listed but cannot be picked: the stored type stays selected.
      selectByText(type_, asString(defaults.type_));
      type_->redraw();
      return 0;
   }
   ProxySettings::setProjectDefault(fromString(type_->getSelectedItemNameW(), ProxySettings::eTypeIntra));
   // Read again after the store, so that the height menu is built for the new type and not for the
   // one read on entry.
   defaults = ProxySettings::getProjectDefaults();
   DropDownMenuData& heights = height_->getMenuData();
   heights.clear();
   for (const MenuItem& entry : getHeights(defaults.type_))
      heights.add(entry);
   selectByText(height_, asString(defaults.height_));
   height_->redraw();
   return 0;
}

int ProxySettingsWidget::handleSize(const NotifyMsg&)
{
   ProxySettings::setProjectDefault(fromString(height_->getSelectedItemNameW(), ProxySettings::eHeightSource));
   return 0;
}

int ProxySettingsWidget::handleMessageEvent(const LightweightString<char>& message, Glob* sender)
{
   // Returning 0 lets handleEvent pass the message on to StandardPanel.
   if (message != DropDownMenuButton::dropDownMenuButtonMsg)
      return 0;
   // Both handlers ignore their argument and read the menus themselves, so an empty message is
   // enough.
   if (CardControls::sentBy(type_, sender))
      handleType(NotifyMsg());
   else if (CardControls::sentBy(height_, sender))
      handleSize(NotifyMsg());
   else if (CardControls::sentBy(level_, sender))
      ProxySettings::setProjectDefault(ProxySettings::eLevel(level_->getMenuData().getSelectedItem()));
   return 1;
}

int ProxySettingsWidget::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent)
      if (const int handled = handleMessageEvent(event.message_, event.sender_))
         return handled;
   return StandardPanel::handleEvent(event);
}
