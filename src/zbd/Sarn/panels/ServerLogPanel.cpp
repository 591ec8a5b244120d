/*
 * Shows a server log as a tree in a panel, where an entry with a JSON reply opens level by level,
 * and offers a menu to filter, clear and save the log. The panel is the tree's own adaptor: the
 * tree asks for rows by parent id, and the empty id stands for the log itself. Making a row that
 * can open also stores its JSON under the row's id, so a parent's rows have to be made before its
 * children can be found. Log changes arrive through a listener that refreshes the tree and, with
 * auto scroll on, reveals the last row. The AMQP choices live in the log's record mask, while
 * position and size live in the preferences.
 */
#include "zbd/Sarn/panels/ServerLogPanel.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "misc/ResourceStrings.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/HTMLUtils.h"
#include "outside/toolkit/Logger.h"
#include "outside/toolkit/MenuData.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/TreeView.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/TaskLog.h"
#include "zbd/Sarn/server/LoggingJSONServer.h"
#include "zbd/Sarn/texts/SarnPanelTexts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <deque>

namespace ZbSarn {

namespace {

const char kPositionKey[] = "ServerLogPanel : Position";
const char kSizeKey[] = "ServerLogPanel : Size";
// Marks a position that was never stored. Both coordinates must equal it, so a real position that
// shares just one of them is still used.
const int kNoPosition = -1234;
const unsigned kLeafFlags = iTreeViewAdaptor::kMarkedUp;
const unsigned kOpenableFlags = iTreeViewAdaptor::kMarkedUp | iTreeViewAdaptor::kOpenable;

// An XY preference kept as "x,y".
XY<int> readXY(const char* key, const XY<int>& fallback)
{
   const LightweightString<char> text = prefs().getPreference(key, "");
   int x = 0;
   int y = 0;
   // Both numbers must parse: "300,200" gives (300, 200), while "300" alone gives the fallback.
   if (text.empty() || std::sscanf(text.c_str(), "%d,%d", &x, &y) != 2)
      return fallback;
   return XY<int>(x, y);
}

void writeXY(const char* key, const XY<int>& value)
{
   // Two 32-bit values take at most 11 characters each, so with the comma and the end mark 24
   // would do.
   char text[48];
   std::snprintf(text, sizeof text, "%d,%d", value.x, value.y);
   prefs().setPreference(key, LightweightString<char>(text));
}

LightweightString<wchar_t> hexColourTags(const LightweightString<wchar_t>& text, const NormalisedRGB& colour)
{
   // Clamping first keeps each channel to two hex digits, as the name needs. A channel of 0.5
   // becomes 127.5, rounds to 128 and prints as 80.
   const auto byte = [](float v) { return unsigned(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
   char name[16];
   std::snprintf(name, sizeof name, "#%02x%02x%02x", byte(colour.r), byte(colour.g), byte(colour.b));
   return HTMLUtils::addColourTags(text, name, -1, -1);
}

template <class Method>
WidgetCallback uiCallback(ServerLogPanel* panel, Method method)
{
   return WidgetCallback(makeUIThreadCallback(panel, method, true), LightweightString<char>());
}

// Whole values print without decimals: 3.0 gives 3, while 2.5 goes to the float conversion with 2
// as its second argument. Infinity and NaN fail the first test, and the size limit keeps the cast
// within int64_t, where a larger value would be undefined behaviour.
LightweightString<wchar_t> numberText(double value)
{
   const float single = float(value);
   if (std::isfinite(single) && single == std::trunc(single) && std::fabs(single) < 9.0e15f)
      return Zb::WStringFromInteger(int64_t(single));
   return Zb::WStringFromFloat(single, 2);
}

} // namespace

ServerLogPanel::InitArgs::InitArgs(LoggingJSONServer& log) : log_(&log)
{
   const int row = UifStd::getRowHeight();
   const XY<int> size = readXY(kSizeKey, XY<int>(30 * row, 30 * row));
   // The stored size is held to at least four rows each way, so a tiny stored value can't open a
   // panel too small to use. With a row height of 20, a stored width of 50 becomes 80.
   width = std::max(size.x, 4 * row);
   height = std::max(size.y, 4 * row);
}

ServerLogPanel::ServerLogPanel(const InitArgs& args) : StandardPanel(args), log_(*args.log_)
{
   setIdString("ServerLogPanel");
   setIndestructible(true);
   setBorder(getDefaultBorder());
   addStandardWidgets(161);
   if (Button* settings = getSettingsButton())
      settings->setCallback(uiCallback(this, &ServerLogPanel::openMenuFromButton));

   // A panel whose log has no connection bound shows no host.
   const Zb::Ptr<iHTTPServer> http = log_.getHTTPServer();
   setTitle(http ? http->getConnectionRequest().host : LightweightString<wchar_t>());

   const Zb::Rectangle<int> area = getUserArea();
   GlobCreationInfo treeArgs(area.x1 - area.x0, area.y1 - area.y0);
   tree_ = createChild<TreeView>(treeArgs, Glob::UserTopLeft(0, 0));
   tree_->setIdString("ServerLogTree");
   tree_->setAdaptor(this);
   tree_->setCallback(uiCallback(this, &ServerLogPanel::handleTreeViewEvent));
   tree_->refresh();

   // Subscribed only after the tree exists, because handleLogModification uses tree_ without a
   // check. The entry in guards_ holds the subscription until the destructor clears it.
   guards_.push_back(log_.addListener(makeUIThreadCallback(this, &ServerLogPanel::handleLogModification, false),
                                      NotifyMsgTypeDictionary::instance().generalType()));
   popToTop(false);
}

ServerLogPanel::~ServerLogPanel()
{
   // The listener goes first, so the steps below no longer have a log subscription calling into a
   // panel that is being taken apart.
   guards_.clear();
   // Clears every record bit, so the AMQP status and reply choices made in this panel don't stay
   // switched on in the log, which outlives it.
   log_.setRecordMask(0);
   writeXY(kPositionKey, XY<int>(getX(), getY()));
   writeXY(kSizeKey, XY<int>(width(), height()));
   menu_.deleteGlob();
   elements_.clear();
   topElements_.clear();
}

ServerLogPanel* ServerLogPanel::create(LoggingJSONServer& log)
{
   // The size comes from InitArgs, the position from here. With nothing stored both coordinates
   // are kNoPosition and the panel opens centred.
   const XY<int> at = readXY(kPositionKey, XY<int>(kNoPosition, kNoPosition));
   InitArgs args(log);
   args.placement = at.x == kNoPosition && at.y == kNoPosition ? Glob::Centre(0, 0, 2) : Glob::BottomLeft(at.x, at.y);
   return GlobManager::create<ServerLogPanel>(args);
}

void ServerLogPanel::resized()
{
   StandardPanel::resized();
   // tree_ is null until the constructor has made it, so a resize before that does only the base
   // layout.
   if (tree_) {
      const Zb::Rectangle<int> area = getUserArea();
      tree_->resize(area.x1 - area.x0, area.y1 - area.y0);
      tree_->setPos(area.x0, area.y0);
   }
}

// Rows -----------------------------------------------------------------------------------

std::vector<iTreeViewAdaptor::Item> ServerLogPanel::getChildItems(const LightweightString<wchar_t>& id) const
{
   const Palette palette = UifStd::getColourScheme();
   std::vector<Item> rows;
   // The top level is built in two passes: a short one under the log's lock that copies what is
   // needed, then the slower text and markup work on the copies, which leaves the log free for
   // other threads.
   if (id.empty()) {
      // What the rows need of each item, copied under the log's lock (request threads append
      // meanwhile) into plain characters, so no counted text is copied; the JSON of each
      // openable row is entered in the element map there, and an entry that holds it already
      // is left alone.
      std::vector<RowSource>& sources = rowSources_;
      // Both buffers are members and are cleared rather than remade, so a refresh can reuse the
      // storage that the last one grew.
      std::wstring& texts = rowTexts_;
      sources.clear();
      texts.clear();
      log_.visitLogItems([&](const LoggingJSONServer::LogItem& item) {
         RowSource& source = sources.emplace_back();
         source.type = item.type_;
         source.status = item.status_;
         source.duration = item.duration_;
         // Offsets are kept instead of pointers, because a later append may move the characters of
         // texts to new storage.
         source.keyAt = texts.size();
         source.keyLength = item.url_.size();
         texts.append(item.url_.c_str(), item.url_.size());
         const LightweightString<char> stamp = item.id().asString();
         uint64_t number = 0;
         source.stampAt = texts.size();
         source.stampLength = stamp.size();
         for (unsigned i = 0; i < stamp.size(); ++i) {
            texts.push_back(wchar_t(stamp[i]));
            // Builds the map key digit by digit: "407" gives 4, then 40, then 407. The stamp must
            // be decimal digits, as the lookup for child rows reads the same number back from the
            // row's id.
            number = number * 10 + uint64_t(stamp[i] - '0');
         }
         source.openable = bool(item.reply_);
         if (source.openable) {
            // The first sight of an entry creates an empty slot here, which the comparison below
            // then fills. Entries without a reply get no slot and become leaf rows.
            Zb::Ptr<JSON::Element>& entry = topElements_[number];
            if (entry.get() != item.reply_.get())
               entry = item.reply_;
         }
      });
      rows.reserve(sources.size());
      const NormalisedRGB textColour = palette.text(0);
      // The coloured kinds, made once.
      const std::wstring bus(hexColourTags(L"AMQP", NormalisedRGB(1.0f, 1.0f, 0.1f, 1.0f)).c_str());
      const std::wstring busStatus(
         hexColourTags(L"AMQP", Palette::mixed(palette.window(3), NormalisedRGB(1.0f, 1.0f, 0.1f, 1.0f), 0.5)).c_str());
      const std::wstring busReply(HTMLUtils::addColourTags(L"AMQP", "inactive", -1, -1).c_str());
      const NormalisedRGB green(0.0f, 0.7f, 0.1f, 1.0f);
      // One buffer serves all rows; assign starts each line afresh.
      std::wstring line;
      for (const RowSource& item : sources) {
         line.assign(L"<p>");
         switch (item.type) {
         case LoggingJSONServer::eAMQP:
            line += bus;
            break;
         case LoggingJSONServer::eAMQPStatus:
            line += busStatus;
            break;
         case LoggingJSONServer::eAMQPReply:
            line += busReply;
            break;
         // Kinds other than the three AMQP ones take their colour from the status: green on
         // success, the warning colour otherwise. The AMQP kinds keep their colour, and a failure
         // shows there only by the status number further on.
         default: {
            const LightweightString<wchar_t> kind = LoggingJSONServer::getDisplayString(LoggingJSONServer::eEventType(item.type));
            line += (LoggingJSONServer::isSuccess(item.status) ? hexColourTags(kind, green)
                                                               : HTMLUtils::addColourTags(kind, "warning", -1, -1))
                       .c_str();
         }
         }
         if (item.keyLength != 0) {
            line += L' ';
            const wchar_t* url = texts.data() + item.keyAt;
            // One look at the characters: most keys need neither shortening nor escaping.
            bool query = false, plain = true;
            for (size_t i = 0; i < item.keyLength; ++i) {
               const wchar_t c = url[i];
               query = query || c == L'?';
               plain = plain && c != L'&' && c != L'<' && c != L'>' && c != L'"';
            }
            // The length test has to come first. Keys and stamps lie end to end in texts with no
            // end mark between them, so a shorter key would be compared along with the characters
            // of its own stamp.
            const bool prefixed = item.keyLength >= 6 && url[0] == L'a' && std::wcsncmp(url, L"api/v2", 6) == 0;
            if (!query && !prefixed && plain)
               line.append(url, item.keyLength);
            else {
               const LightweightString<wchar_t> shown = makePrintableURI(LightweightString<wchar_t>(url, unsigned(item.keyLength)));
               // Checked again on the shortened text, since shortening replaces each & of a query
               // with a space. "clips?a=1&b=2" becomes "clips a=1 b=2" and then needs no escaping.
               const bool plainText = std::wcspbrk(shown.c_str(), L"&<>\"") == nullptr;
               line += (plainText ? shown : HTMLUtils::escape(shown)).c_str();
            }
         }
         if (!LoggingJSONServer::isSuccess(item.status)) {
            line += L" <colour=warning>";
            line += std::to_wstring(item.status);
            line += L"</colour>";
         }
         // Only an exact zero is left out. 12.6 shows as 13ms, and 0.3 still shows, as 0ms.
         if (item.duration != 0) {
            line += L" <colour=inactive>";
            line += std::to_wstring(int64_t(std::round(item.duration)));
            line += L"ms</colour>";
         }
         line += L"</p>";
         // Made in place from plain characters: no counted text is copied.
         Item& row = rows.emplace_back();
         row.text = UIString(line.c_str());
         row.colour = textColour;
         // The stamp is the row's id and so the tree's way back to the reply: the digits that made
         // the key in topElements_ return here as id when the row is opened.
         row.id = LightweightString<wchar_t>(texts.data() + item.stampAt, unsigned(item.stampLength));
         row.flags = item.openable ? kOpenableFlags : kLeafFlags;
      }
      sources.clear();
      texts.clear();
      return rows;
   }

   Zb::Ptr<JSON::Element> element;
   const std::wstring key(id.c_str());
   // An id of digits alone belongs to a top row; a child id has a dot and is looked up in
   // elements_. Below 20 digits the number always fits 64 bits, as the largest, 19 nines, is under
   // 2^64.
   if (key.find_first_not_of(L"0123456789") == std::wstring::npos && key.size() < 20) {
      const auto top = topElements_.find(std::wcstoull(key.c_str(), nullptr, 10));
      if (top != topElements_.end())
         element = top->second;
   } else if (const auto found = elements_.find(key); found != elements_.end()) {
      element = found->second;
   }
   // An id found in neither map has no children, so the result is empty.
   if (!element)
      return rows;
   const bool isObject = element->isObject();
   const unsigned count = element->getNumChildren();
   if (isObject) {
      // Attributes by kind: texts, numbers, then booleans; each in the element's order.
      for (const JSON::Element::eType kind : {JSON::Element::eString, JSON::Element::eNumber, JSON::Element::eBool}) {
         for (unsigned i = 0; i < count; ++i) {
            const Zb::Ptr<JSON::Element> child = element->getChild(int(i));
            const JSON::Element::eType type = child ? child->getType() : JSON::Element::eNull;
            // A missing or null child has no kind of its own in this loop, so it joins the texts
            // and shows as null. Without this it would match no pass and vanish from the list.
            const bool asText = kind == JSON::Element::eString && type == JSON::Element::eNull;
            if (type != kind && !asText)
               continue;
            const LightweightString<wchar_t> name = fromUTF8(element->getName(int(i)));
            if (kind == JSON::Element::eString) {
               const LightweightString<wchar_t> value = child ? child->asWString() : LightweightString<wchar_t>();
               addSimpleItem(name, value.empty() ? LightweightString<wchar_t>(L"null") : LightweightString<wchar_t>(L"\"") + value + L"\"", rows);
            } else if (kind == JSON::Element::eNumber) {
               addSimpleItem(name, numberText(child->asDouble()), rows);
            } else {
               addSimpleItem(name, child->asBool() ? L"true" : L"false", rows);
            }
         }
      }
   }
   // Child elements: objects and arrays; an array's plain values show as values.
   for (unsigned i = 0; i < count; ++i) {
      const Zb::Ptr<JSON::Element> child = element->getChild(int(i));
      if (!child)
         continue;
      // Plain values of an object were listed by the loop above, so they are skipped here. Only
      // those of an array are added, without a name.
      if (!child->isObject() && !child->isArray()) {
         if (!isObject)
            addSimpleItem(LightweightString<wchar_t>(),
                          child->getType() == JSON::Element::eString ? LightweightString<wchar_t>(L"\"") + child->asWString() + L"\""
                          : child->getType() == JSON::Element::eNumber ? numberText(child->asDouble())
                          : child->getType() == JSON::Element::eBool   ? LightweightString<wchar_t>(child->asBool() ? L"true" : L"false")
                                                                       : LightweightString<wchar_t>(L"null"),
                          rows);
         continue;
      }
      // The separator keeps the ids of "1" + 11 and "11" + 1 apart.
      const LightweightString<wchar_t> childId = id + L"." + Zb::WStringFromInteger(i);
      // Stored before the row is handed out, so that opening the row finds its JSON. Ids grow by
      // one index a level: child 3 of entry 407 is "407.3", and its first child is "407.3.0".
      elements_[std::wstring(childId.c_str())] = child;
      rows.emplace_back(UIString(HTMLUtils::addParagraphTags(getChildName(element, int(i)), -1, -1)), palette.text(0),
                        childId, kOpenableFlags);
   }
   return rows;
}

void ServerLogPanel::addSimpleItem(const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& value,
                                   std::vector<Item>& rows)
{
   const Palette palette = UifStd::getColourScheme();
   // Value and name are escaped before the colour tags go on, so a < in the data shows as text
   // while the tags still work.
   LightweightString<wchar_t> text = HTMLUtils::escape(value);
   if (!name.empty())
      text = hexColourTags(HTMLUtils::escape(name) + L" : ", Palette::mixed(palette.text(0), palette.window(3), 0.7)) + text;
   // A leaf has nothing to look up later, so its id comes from a stamp of its own and is entered
   // in neither map.
   rows.emplace_back(UIString(HTMLUtils::addParagraphTags(text, -1, -1)), palette.text(0),
                     Zb::WStringFromAscii(IdStamp().asString()), kLeafFlags);
}

// Names a row that can open. In an object it is the attribute's name; in an array it is a label
// and, if there is one, a title. An element with clip_id 52 and display_name "Rushes" reads "52
// Rushes", while the third element with no known id and no display_name reads "3".
LightweightString<wchar_t> ServerLogPanel::getChildName(const Zb::Ptr<JSON::Element>& element, int index)
{
   if (!element)
      return LightweightString<wchar_t>();
   if (element->isObject())
      return HTMLUtils::escape(fromUTF8(element->getName(index)));
   const Zb::Ptr<JSON::Element> child = element->getChild(index);
   struct Rule
   {
      const char* id;
      const char* title;
      // Set where the id is a text. Such a rule picks the title only, and the label stays the
      // position in the array.
      bool textId;
   };
   // Order matters, as the first rule whose id is present wins: an element with both clip_id and
   // project_id is named as a clip.
   static const Rule rules[] = {
      {"clip_id", "display_name", false},       {"sequence_marker_id", "comment", false},
      {"sequence_id", "display_name", false},   {"log_entry_id", "name", false},
      {"project_id", "name", false},            {"mediaspace_id", "name", false},
      {"media_space_id", "media_space_name", true}, {"configuration_id", "name", false},
      {"custom_field_id", "name", false},       {"value_id", "value", false},
   };
   // Positions are shown from 1, though index and the row ids count from 0.
   LightweightString<wchar_t> label = Zb::WStringFromInteger(index + 1);
   LightweightString<wchar_t> title = child ? child->getWString("display_name") : LightweightString<wchar_t>();
   if (child && child->isObject()) {
      for (const Rule& rule : rules) {
         if (rule.textId ? !child->hasString(rule.id) : !child->hasNum(rule.id))
            continue;
         if (!rule.textId)
            label = Zb::WStringFromInteger(int64_t(std::trunc(child->getDouble(rule.id))));
         title = child->getWString(rule.title);
         break;
      }
   }
   LightweightString<wchar_t> text = HTMLUtils::addColourTags(label, "subheading", -1, -1);
   if (!title.empty())
      text = text + LightweightString<wchar_t>(L" ") + HTMLUtils::escape(title);
   return text;
}

// Shortens a request address for display: "api/v2/clips?a=1&b=2" becomes "clips a=1 b=2". It is no
// longer a usable address afterwards, and the text is not escaped, which is left to the caller.
LightweightString<wchar_t> ServerLogPanel::makePrintableURI(const LightweightString<wchar_t>& uri)
{
   if (!uri.startsWith(L"api/v2", true) && uri.find(L"?") < 0)
      return uri;
   std::wstring text(uri.c_str());
   // Drops seven characters, the prefix and the one after it. Text no longer than that leaves
   // nothing, and the test keeps substr from being given a start past the end.
   if (text.rfind(L"api/v2", 0) == 0)
      text = text.size() > 7 ? text.substr(7) : std::wstring();
   const size_t query = text.find(L'?');
   if (query == std::wstring::npos)
      return LightweightString<wchar_t>(text.c_str());
   std::wstring out = text.substr(0, query);
   const std::wstring params = text.substr(query + 1);
   size_t from = 0;
   // The equal case is allowed on purpose: after a closing & the start is the size itself, where
   // substr gives an empty text instead of throwing.
   while (from <= params.size()) {
      const size_t amp = params.find(L'&', from);
      out += L" " + params.substr(from, amp == std::wstring::npos ? std::wstring::npos : amp - from);
      if (amp == std::wstring::npos)
         break;
      from = amp + 1;
   }
   return LightweightString<wchar_t>(out.c_str());
}

// Menu and handlers ------------------------------------------------------------------------

int ServerLogPanel::openMenuFromButton(const NotifyMsg&)
{
   openMenu();
   return 0;
}

// Works as a switch: with the menu open it closes it and returns null, otherwise it makes the menu
// and returns it.
MenuGlob* ServerLogPanel::openMenu()
{
   if (menu_.valid()) {
      menu_.deleteGlob();
      return nullptr;
   }
   auto* menu = createChild<MenuGlob>(GlobCreationInfo(14 * UifStd::getRowHeight(), Menu::kEntryHeight));
   menu->setIdString("ServerLogMenu");
   menu->setReviewCallback(uiCallback(this, &ServerLogPanel::reviewMenuMsg));
   // Has to come before review(), because reviewMenu reaches the menu through menu_ and returns at
   // once when that is empty.
   menu_.set(menu);
   menu->review();
   const Zb::Rectangle<int> area = getUserArea();
   // Placed after the review, since the height used here depends on the entries. The limit of 0
   // stops a menu taller than the user area from getting a negative position.
   menu->setPos(area.x0, std::max(0, area.y1 - menu->height()));
   menu->popToTop(false);
   return menu;
}

int ServerLogPanel::reviewMenuMsg(const NotifyMsg&)
{
   reviewMenu(nullptr);
   return 0;
}

void ServerLogPanel::reviewMenu(const Event*)
{
   MenuGlob* menu = menu_.get();
   if (!menu)
      return;
   menu->setTitle(UIString(getTitle()));
   // The menu is rebuilt in full on each review; without clearing, the entries would be added a
   // second time.
   menu->clearMenu();
   const std::vector<UIString> onOff{UIString(ToolkitTexts::kOk), UIString(ToolkitTexts::kCancel)};
   // Read from the log on every review, so the two AMQP entries show its present mask and the
   // panel needs no copy. In the entries below, index 0 means on and 1 means off.
   const uint32_t mask = log_.getRecordMask();
   menu->addMenuItem(MenuItem(UIString(L"Auto scroll"), uiCallback(this, &ServerLogPanel::toggleScroll), onOff, autoScroll_ ? 0 : 1));
   menu->addMenuItem(MenuItem(UIString(L"Include AMQP status messages"), uiCallback(this, &ServerLogPanel::toggleShowAMQPStatus),
                              onOff, (mask & LoggingJSONServer::eAMQPStatus) ? 0 : 1));
   menu->addMenuItem(MenuItem(UIString(L"Include AMQP replies"), uiCallback(this, &ServerLogPanel::toggleShowAMQPResponses),
                              onOff, (mask & LoggingJSONServer::eAMQPReply) ? 0 : 1));
   menu->addMenuItem(MenuItem(UIString(SarnPanelTexts::kSaveToFile), uiCallback(this, &ServerLogPanel::saveToFile)));
   menu->addMenuItem(MenuItem(UIString(SarnPanelTexts::kClearLog), uiCallback(this, &ServerLogPanel::clearLog)));
}

// Any event from the tree turns auto scroll off, so that new log entries don't pull the view away
// from what the user is looking at. It stays off until it is chosen in the menu again.
int ServerLogPanel::handleTreeViewEvent(const NotifyMsg&)
{
   autoScroll_ = false;
   return 0;
}

int ServerLogPanel::handleLogModification(const NotifyMsg&)
{
   // Refreshing and scrolling happen between refresh_off and refresh_on, which must stay paired on
   // every way out of this method.
   refresh_off();
   tree_->refresh();
   // An empty log leaves no last row to reveal.
   if (autoScroll_ && !tree_->getItems().empty())
      tree_->revealLastItem();
   refresh_on();
   return 0;
}

int ServerLogPanel::toggleScroll(const NotifyMsg&)
{
   // Only the flag changes; the view moves at the next log change.
   autoScroll_ = !autoScroll_;
   return 0;
}

int ServerLogPanel::toggleShowAMQPStatus(const NotifyMsg&)
{
   // Exclusive or flips this one bit and leaves the reply choice as it was. The mask governs what
   // the log records, not which rows the panel draws.
   log_.setRecordMask(log_.getRecordMask() ^ LoggingJSONServer::eAMQPStatus);
   return 0;
}

int ServerLogPanel::toggleShowAMQPResponses(const NotifyMsg&)
{
   log_.setRecordMask(log_.getRecordMask() ^ LoggingJSONServer::eAMQPReply);
   return 0;
}

int ServerLogPanel::clearLog(const NotifyMsg&)
{
   log_.clearLog();
   return 0;
}

LightweightString<wchar_t> ServerLogPanel::makeSavePath(int attempt)
{
   const LightweightString<wchar_t> folder = OS()->shell()->getFolderLocation(iShell::eDocuments);
   // The first attempt has no number, and later ones add it after a space: "SarnServerLog", then
   // "SarnServerLog 2".
   LightweightString<wchar_t> name(L"SarnServerLog");
   if (attempt > 1)
      name = name + LightweightString<wchar_t>(L" ") + Zb::WStringFromInteger(attempt);
   return Zb::FilespecUtils::makeValidFilespecNTFS(folder, name, L".txt", true, L'_');
}

int ServerLogPanel::saveToFile(const NotifyMsg&)
{
   if (log_.getLogItems().empty())
      return 0;
   // Never over an existing file: the next free numbered name.
   LightweightString<wchar_t> path;
   // Stops at the first name that was written, or after 1000 names, so a folder full of old logs
   // can't hold the loop for ever.
   for (int attempt = 1; attempt <= 1000 && path.empty(); ++attempt) {
      const LightweightString<wchar_t> candidate = makeSavePath(attempt);
      if (candidate.empty())
         break;
      if (OS()->fileMgr()->fileExists(candidate))
         continue;
      // A save can fail because a file of that name appeared after the check above. The file then
      // exists and the next number is tried.
      if (log_.saveToFile(candidate))
         path = candidate;
      else if (!OS()->fileMgr()->fileExists(candidate))
         break; // not a name taken meanwhile: the write itself failed
   }
   // Without a saved file no message panel opens.
   if (path.empty())
      return 0;

   Logger::InitArgs args(1, 0, 0);
   // The panel is made as wide as the path needs, plus a gap on each side, because the path is the
   // one line it shows.
   const int textWidth = UifStd::calcTextWidth(path) + 2 * UifStd::getWidgetGap();
   args.width = StandardPanel::calcPanelSize(XY<int>(textWidth, UifStd::getRowHeight()), 33, getDefaultBorder()).x;
   args.title = resourceStrW(SarnPanelTexts::kServerLogSaved);
   args.flags = 208;
   args.log = Zb::Ptr<iTaskLog>(new TaskLog);
   args.log->write(path, iTaskLog::eSevere);
   args.placement = Glob::Centre(0, 0, 2);
   GlobManager::create<Logger>(args);
   return 0;
}

} // namespace ZbSarn
