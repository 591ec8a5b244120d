/*
 * Edits a project's custom metadata fields on a private summary and reports the result when the
 * panel is destroyed. The table reaches the data through a small adaptor that forwards to the
 * panel, and the panel works on whichever list getAttribs() picks from tab_. tags_ runs parallel
 * to that list, one flag per row, so code that changes the list's length or order must change
 * tags_ with it. Toolkit messages enter through handleEvent, which passes them to the add, tag and
 * tab handling. Edits set modified_, and the destructor reads that flag to decide whether the
 * callback gets the summary.
 */
#include "project/card/CustomMetadataBuilderPanel.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "misc/IdStamp.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/ProjectFileResource.h"
#include "outside/editing/ProjectList.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/StringConversion.h"
#include "project/card/CustomMetadataListEditor.h"
#include "project/texts/CardSettingsTexts.h"
#include "project/texts/LobbyTexts.h"
#include "project/texts/LobbyTileTexts.h"

#include <string>

namespace {

// Both names are appended directly to a project's folder path, once to test whether there is
// anything to copy and once to load it, so the two places have to agree.
const wchar_t kAssetFile[] = L"CustomAssetMetadata.json";
const wchar_t kMarkerFile[] = L"CustomMarkerMetadata.json";
// What a field made here gets on top of a new attribute's own.
constexpr uint32_t kNewFieldFlags = 3;
constexpr int32_t kNewFieldSetting = 1055;
// Used by calcSize for the panel's height and by createWidgets for the table's, so the table keeps
// fitting the panel when the number changes.
constexpr int kTableRows = 8;

// What the table shows of the panel; the panel owns the table, so it outlives every call.
class Adaptor : public iTableAdaptor
{
public:
   // Holds a plain pointer and owns nothing.
   explicit Adaptor(CustomMetadataBuilderPanel* panel) : panel_(panel) {}

   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override { return panel_->getFieldText(cell); }
   unsigned getSize() const override { return panel_->getSize(); }
   char getFieldType(const XY<int>& cell) const override
   {
      // The table wants a char here, and kListFieldType (1000) does not fit in one, so list cells
      // are reported as 'L' and the rest as 'u'.
      return panel_->getFieldType(cell) == CustomMetadataBuilderPanel::kListFieldType ? 'L' : 'u';
   }
   // A list field's values cell is the list editor's.
   int getCellFieldType(const XY<int>& cell) const override
   {
      // The number returned for a list cell is the one createWidgets registers the list editor
      // under; 0 is returned for the other cells.
      return panel_->getFieldType(cell) == CustomMetadataBuilderPanel::kListFieldType ? CustomMetadataBuilderPanel::kListFieldType : 0;
   }
   bool isReadOnly(const XY<int>& cell) const override { return panel_->isReadOnly(cell); }
   void getFieldChoices(const XY<int>&, std::vector<MenuItem>&) const override {}
   bool storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell) override
   {
      return panel_->storeFieldText(text, cell);
   }
   // The rows the user tags or reorders in the table are the panel's.
   bool getTag(unsigned row) const override { return panel_->getTag(row); }
   void setTags(const std::map<unsigned, bool>& tags, int flag) override { panel_->setTags(tags, flag != 0); }
   bool swapFields(unsigned rowA, unsigned rowB, int third) override
   {
      panel_->swapFields(rowA, rowB, third);
      return true;
   }

private:
   CustomMetadataBuilderPanel* panel_;
};

// A value may consist of text alone or an image alone, so it counts as empty only when both are
// missing.
bool isEmptyValue(const LogAttribute::ListItem& value)
{
   return value.value.empty() && value.thumbnail.empty();
}

// Builds the candidate names tried when a name is taken: "Scene" with " (", 2 and ")" gives "Scene
// (2)", and "Field" with " #", 4 and an empty ending gives "Field #4".
LightweightString<wchar_t> numbered(const LightweightString<wchar_t>& text, const wchar_t* before, unsigned short n,
                                    const wchar_t* after)
{
   return text + before + LightweightString<wchar_t>(std::to_wstring(n).c_str()) + after;
}

// The allowed values of a field read from another project: image references point into
// that project's resources folder; one that would leave it is dropped, and a value left
// with neither text nor image goes with it.
void resolveImages(std::vector<LogAttribute>& fields, const LightweightString<wchar_t>& resources)
{
   for (LogAttribute& field : fields) {
      if (field.getAllowedValues().empty())
         continue;
      std::vector<LogAttribute::ListItem> values;
      values.reserve(field.getAllowedValues().size());
      // Each value is taken by copy because its image path is rewritten before it is kept. A value
      // with text "Red" whose image is dropped stays as plain "Red"; one that had only the image
      // disappears.
      for (LogAttribute::ListItem value : field.getAllowedValues()) {
         if (!value.thumbnail.empty())
            value.thumbnail = resourcePathIn(value.thumbnail, resources);
         if (!isEmptyValue(value))
            values.push_back(std::move(value));
      }
      field.setAllowedValues(std::move(values));
   }
}

} // namespace

// The size is worked out here, before the base panel is constructed from these arguments, so a
// caller supplies only the summary and the callback.
CustomMetadataBuilderPanel::InitArgs::InitArgs(const Zb::ProjectSummary& s, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& c)
   : callback(c), summary(s)
{
   const XY<int> size = calcSize();
   width = size.x;
   height = size.y;
   placement = Glob::Centre(0, 0, 2);
}

CustomMetadataBuilderPanel::CustomMetadataBuilderPanel(const InitArgs& args)
   : StandardPanel(args), summary_(args.summary), callback_(args.callback)
{
   setIdString("CustomMetadataBuilderPanel");
   setTitle(resourceStrW(LobbyTexts::kCustomMetadataTitle));
   setResizable(false);
   createWidgets();
}

// The editor was given a pointer to this panel and is also registered with the table, so it is
// detached first. The callback then runs while the members are still alive, and gets the whole
// summary with both lists, whichever tab is showing.
CustomMetadataBuilderPanel::~CustomMetadataBuilderPanel()
{
   if (listEditor_)
      listEditor_->detach();
   if (modified_ && callback_)
      callback_->execute(NotifyMsg(Zb::Ptr<iObject>(new Zb::ProjectSummary(summary_))));
}

// The width is 20 rows. The height is the table, the tab strip, one button row, three gaps and two
// further rows: with a row of 20 and a gap of 4 that is 400 wide, and 72 high on top of the table
// and tabs.
XY<int> CustomMetadataBuilderPanel::calcSize()
{
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const int table = TableWidget::kHeadingHeight + kTableRows * TableWidget::kRowHeight;
   return XY<int>(20 * row, table + TabbedDialogue::kTabHeight + row + 3 * gap + 2 * row);
}

// The text does more than label a type: createWidgets also uses it as the menu entry's id, and
// addMetadata finds the type by comparing against it. Two types must therefore not share a text,
// or one choice would add a field for each of them. An unlisted type gets the text of kNoResId.
UIString CustomMetadataBuilderPanel::getDisplayString(int32_t type)
{
   switch (type) {
   case 'u':
      return UIString(CardSettingsTexts::kText);
   case 'b':
      return UIString(CardSettingsTexts::kYesNo);
   case 'w':
      return UIString(CardSettingsTexts::kChoice);
   case 'W':
      return UIString(CardSettingsTexts::kMultipleChoice);
   case 'f':
      return UIString(CardSettingsTexts::kNumber);
   case 'D':
      return UIString(CardSettingsTexts::kTime);
   case 'd':
      return UIString(CardSettingsTexts::kDate);
   case 'M':
      return UIString(CardSettingsTexts::kDateTime);
   default:
      return UIString(kNoResId);
   }
}

// Only the two list types have a hint: 'w' takes one value from its list, 'W' any number of them.
UIString CustomMetadataBuilderPanel::getHint(int32_t type)
{
   return UIString(type == 'w'   ? CardSettingsTexts::kOneValueFromList
                   : type == 'W' ? CardSettingsTexts::kAnyValuesFromList
                                 : kNoResId);
}

void CustomMetadataBuilderPanel::createWidgets()
{
   const Zb::Rectangle<int> area = getUserArea();
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const int width = area.x1 - area.x0;

   tabs_ = createChild<TabbedDialogue>(GlobCreationInfo(width, TabbedDialogue::kTabHeight), Glob::UserTopLeft(0, 0));
   tabs_->setIdString("CustomMetadataTabs");
   tabs_->addPage(resourceStrW(CardSettingsTexts::kAssetFields));
   tabs_->addPage(resourceStrW(CardSettingsTexts::kMarkerFields));
   tabs_->selectPage(static_cast<unsigned short>(0), false, false);

   table_ = createChild<TableWidget>(GlobCreationInfo(width, TableWidget::kHeadingHeight + kTableRows * TableWidget::kRowHeight),
                                     Glob::Below(2 * gap, tabs_));
   table_->setIdString("CustomMetadataFields");
   table_->addColumn(resourceStrW(LobbyTexts::kProjectName), 5 * row);
   table_->addColumn(resourceStrW(CardSettingsTexts::kFieldType), 5 * row);
   // The values column takes what the two columns of 5 rows leave over: with a row of 20 and a
   // width of 400 that is 200. The max keeps it from going negative in a narrow area.
   table_->addColumn(resourceStrW(CardSettingsTexts::kValues), std::max(0, width - 10 * row));
   table_->setAdaptor(Zb::Ptr<iTableAdaptor>(new Adaptor(this)));
   table_->setUseRowsForTags(true);

   const GlobCreationInfo buttonInfo(5 * row, row);
   add_ = createChild<DropDownMenuButton>(buttonInfo, Glob::UserBottomLeft(0, 0));
   add_->setIdString("AddField");
   add_->setLabel(UIString(LobbyTileTexts::kAdd));
   // The string view ends before the terminating zero, which a loop over the array itself would
   // add as a ninth entry.
   for (const char32_t type : std::u32string_view(kSupportedFieldTypes))
      add_->getMenuData().add(MenuItem(getDisplayString(int32_t(type)), toUTF8(getDisplayString(int32_t(type)).getString())));

   remove_ = createChild<Button>(buttonInfo, Glob::UserBottomLeft(buttonInfo.width + gap, 0),
                                 UIString(ellipsisResourceStrW(CardSettingsTexts::kRemove)));
   remove_->setIdString("RemoveFields");
   remove_->setCallback(WidgetCallback(makeUIThreadCallback(this, &CustomMetadataBuilderPanel::requestRemove, true), {}));
   remove_->setActive(false);

   close_ = createChild<Button>(buttonInfo, Glob::UserBottomLeft(width - buttonInfo.width, 0), UIString(ToolkitTexts::kOk));
   close_->setIdString("DoIt");
   close_->requestCallback("poot", this);

   setEmptyLabel();
   // The editor must exist before it is registered, and setCurPos starts it only once listEditor_
   // is set.
   listEditor_ = Zb::Ptr<CustomMetadataListEditor>(new CustomMetadataListEditor(summary_.cookie_, this));
   table_->registerFieldEditor(kListFieldType, listEditor_);
   // Comes after the remove button is made, so that the button's state is set along with the tags.
   resetTags();
}

std::vector<LogAttribute>& CustomMetadataBuilderPanel::getAttribs()
{
   return tab_ == 0 ? summary_.assetMetadata_ : summary_.markerMetadata_;
}

const std::vector<LogAttribute>& CustomMetadataBuilderPanel::getAttribs() const
{
   return tab_ == 0 ? summary_.assetMetadata_ : summary_.markerMetadata_;
}

// Only the current tab's list is searched, so a name used on the other tab does not count as taken
// unless the project's own attributes have it. Callers loop on this until a numbered name is free.
bool CustomMetadataBuilderPanel::findAttributeByName(const LightweightString<wchar_t>& name) const
{
   const auto same = [&](const LogAttribute& attribute) {
      return LightweightString<wchar_t>::icompare(attribute.getDisplayName().getString().c_str(), name.c_str()) == 0;
   };
   for (const LogAttribute& attribute : Zb::CurrentProject::getCustomAttributes())
      if (same(attribute))
         return true;
   for (const LogAttribute& attribute : getAttribs())
      if (same(attribute))
         return true;
   return false;
}

unsigned CustomMetadataBuilderPanel::getSize() const
{
   return unsigned(getAttribs().size());
}

// A cell outside the list or the three columns reads as empty text. The values column has text
// only for list types.
LightweightString<wchar_t> CustomMetadataBuilderPanel::getFieldText(const XY<int>& cell) const
{
   if (cell.y < 0 || unsigned(cell.y) >= getSize())
      return {};
   const LogAttribute& field = getAttrib(unsigned(cell.y));
   switch (cell.x) {
   case 0:
      return field.getDisplayName().getString();
   case 1:
      return getDisplayString(field.getFieldType()).getString();
   case 2:
      return isListType(field.getFieldType()) ? CustomMetadataListEditor::valuesText(field) : LightweightString<wchar_t>();
   default:
      return {};
   }
}

// The row is checked before the field is read, so a cell past the list falls back to 'u' like a
// plain text cell.
int CustomMetadataBuilderPanel::getFieldType(const XY<int>& cell) const
{
   if (cell.x == 2 && cell.y >= 0 && unsigned(cell.y) < getSize() && isListType(getAttrib(unsigned(cell.y)).getFieldType()))
      return kListFieldType;
   return 'u';
}

// A field's type is fixed once it has been added. The values cell can be edited only for a list
// type; for a row past the list getFieldType answers 'u', which makes that cell read-only too.
bool CustomMetadataBuilderPanel::isReadOnly(const XY<int>& cell) const
{
   if (cell.x == 1)
      return true;
   if (cell.x == 2)
      return getFieldType(cell) != kListFieldType;
   return false;
}

bool CustomMetadataBuilderPanel::getTag(unsigned row) const
{
   return row < tags_.size() && tags_[row];
}

// The map holds changes, not the full state: rows it does not mention keep their tag, and rows
// past the list are ignored.
void CustomMetadataBuilderPanel::setTags(const std::map<unsigned, bool>& tags, bool)
{
   for (const auto& [row, tagged] : tags)
      if (row < tags_.size())
         tags_[row] = tagged;
   updateRemoveButton();
}

bool CustomMetadataBuilderPanel::anyTagged() const
{
   for (const bool tagged : tags_)
      if (tagged)
         return true;
   return false;
}

bool CustomMetadataBuilderPanel::storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell)
{
   if (cell.x != 0 || cell.y < 0 || unsigned(cell.y) >= getSize())
      return false;
   LogAttribute& field = getAttrib(unsigned(cell.y));
   // An unchanged name is accepted without marking the panel modified. This has to come before the
   // search below, which would find the field itself and turn "Scene" into "Scene (2)".
   if (field.getDisplayName() == UIString(text))
      return true;
   LightweightString<wchar_t> name = text;
   // The field's own old name counts as taken: a case variant of it gets a number too.
   for (unsigned short n = 2; findAttributeByName(name); ++n)
      name = numbered(text, L" (", n, L")");
   getAttrib(unsigned(cell.y)).setDisplayName(UIString(name));
   // A list field is of little use without values, so after a rename the cursor moves on to its
   // empty values cell, which makes setCurPos start the list editor.
   if (isListType(field.getFieldType()) && field.getAllowedValues().empty())
      setCurPos(2, cell.y);
   modified_ = true;
   table_->redraw();
   return true;
}

// The tags move with their fields, so a row tagged for removal stays tagged at its new place.
// Nothing changes if either row is past the list.
void CustomMetadataBuilderPanel::swapFields(unsigned rowA, unsigned rowB, int)
{
   std::vector<LogAttribute>& fields = getAttribs();
   if (rowA >= fields.size() || rowB >= fields.size())
      return;
   std::swap(fields[rowA], fields[rowB]);
   // Elements of a vector<bool> are proxies and not real bool references, so the exchange goes
   // through a plain bool.
   const bool tagA = tags_[rowA];
   tags_[rowA] = tags_[rowB];
   tags_[rowB] = tagA;
   modified_ = true;
   table_->redraw();
}

// Returns a copy, so changes made by the list editor reach the panel's list only when they come
// back through setData.
LogAttribute CustomMetadataBuilderPanel::getData(const XY<int>& cell) const
{
   // A row past the list reads as an empty field.
   if (cell.y < 0 || unsigned(cell.y) >= getSize())
      return LogAttribute();
   return getAttrib(unsigned(cell.y));
}

// Replaces the whole field, not just its values, then drops values with neither text nor image. A
// row past the list is ignored.
void CustomMetadataBuilderPanel::setData(const XY<int>& cell, const LogAttribute& attribute)
{
   if (cell.y < 0 || unsigned(cell.y) >= getSize())
      return;
   LogAttribute& field = getAttrib(unsigned(cell.y));
   field = attribute;
   if (isListType(attribute.getFieldType()) && !attribute.getAllowedValues().empty()) {
      std::vector<LogAttribute::ListItem> values;
      for (const LogAttribute::ListItem& value : attribute.getAllowedValues())
         if (!isEmptyValue(value))
            values.push_back(value);
      field.setAllowedValues(values);
   }
   modified_ = true;
   table_->redraw();
}

// Each entry carries the other project's cookie as text, which copyAttributes turns back into a
// cookie. The edited project itself is left out, and projects with neither metadata file are
// listed but disabled.
std::vector<MenuItem> CustomMetadataBuilderPanel::getCopyMenuEntries()
{
   std::vector<MenuItem> entries;
   iFileManager* files = OS()->fileMgr();
   const ProjectList projects(getProjectsBaseDirectory(), ProjectList::clampSortMethod(1), 17);
   for (const Zb::ProjectSummary& project : projects.getProjects()) {
      if (project.cookie_ == summary_.cookie_)
         continue;
      const LightweightString<wchar_t> folder = getProjectDirectory(project.cookie_, {});
      // No separator is added between folder and file name, so the folder path has to end with
      // one. One of the two files is enough to enable the entry.
      const bool hasFields = files->fileExists(folder + kAssetFile) || files->fileExists(folder + kMarkerFile);
      MenuItem entry(UIString(project.name_),
                     WidgetCallback(makeUIThreadCallback(this, &CustomMetadataBuilderPanel::copyAttributes, true),
                                    project.cookie_.asString()));
      entry.setEnabled(hasFields);
      entries.push_back(entry);
   }
   return entries;
}

// Any earlier menu is deleted first, so at most one exists at a time.
Glob* CustomMetadataBuilderPanel::openContextMenu(const XY<int>& at)
{
   menu_.deleteGlob();
   auto* menu = createChild<MenuGlob>(GlobCreationInfo(10 * UifStd::getRowHeight(), Menu::kEntryHeight));
   menu->setIdString("CustomMetadataMenu");
   menu->setReviewCallback(
      WidgetCallback(makeUIThreadCallback(this, &CustomMetadataBuilderPanel::reviewMenu, true), LightweightString<char>()));
   // reviewMenu finds the menu through this handle and does nothing while it is empty, so it must
   // be set before the review is asked for.
   menu_.set(menu);
   menu->review();
   // Below and right of the point, kept inside the panel.
   menu->setPos(std::max(0, std::min(at.x, width() - menu->width())), std::max(0, at.y - menu->height()));
   menu->popToTop(false);
   return menu;
}

// Clears the menu before filling it, so repeated reviews do not pile up entries, and reads the
// project list anew each time. It does nothing if the menu has gone in the meantime.
int CustomMetadataBuilderPanel::reviewMenu(const NotifyMsg&)
{
   MenuGlob* menu = menu_.get();
   if (!menu)
      return 0;
   menu->clearMenu();
   const std::vector<MenuItem> projects = getCopyMenuEntries();
   menu->addMenuItem(MenuItem(UIString(CardSettingsTexts::kCopyFromProject), projects, MenuItemIndex(-1)), !projects.empty());
   return 0;
}

// The message name is the id of the chosen menu entry, that is the type's display text. A text
// that matches no supported type adds nothing.
int CustomMetadataBuilderPanel::addMetadata(const NotifyMsg& message)
{
   const LightweightString<char> chosen = message.getMessageName();
   for (const char32_t letter : std::u32string_view(kSupportedFieldTypes)) {
      const int32_t type = int32_t(letter);
      if (chosen != toUTF8(getDisplayString(type).getString()))
         continue;
      const LightweightString<wchar_t> base = resourceStrW(CardSettingsTexts::kField);
      // Numbering starts after the current count and goes up until the name is free: with three
      // fields the first try ends in " #4", and if that is taken the next ends in " #5".
      unsigned short n = static_cast<unsigned short>(getSize() + 1);
      LightweightString<wchar_t> name = numbered(base, L" #", n, L"");
      while (findAttributeByName(name))
         name = numbered(base, L" #", ++n, L"");
      LogAttribute field{LogAttribute::eType(0)};
      // The internal name is the field's identity, which sameField compares; the display name can
      // change later without breaking the match.
      field.setInternalName(IdStamp::make().asString());
      field.setDisplayName(UIString(name));
      field.setSetting(kNewFieldSetting);
      field.setFieldType(type);
      field.setFlags(field.getFlags() | kNewFieldFlags);
      getAttribs().push_back(field);
      tags_.push_back(false);
      // The new field is the last row, and its name cell becomes the current one. Column 0 does
      // not start the list editor, even for a list type.
      setCurPos(0, int(getSize()) - 1);
      table_->redraw();
      modified_ = true;
   }
   return 0;
}

// Only asks. The removal runs from the OK button's callback and goes by the tags as they stand at
// that moment; Cancel has an empty callback.
int CustomMetadataBuilderPanel::requestRemove(const NotifyMsg&)
{
   make_warn(UIString(), UIString(CardSettingsTexts::kRemoveTaggedFields, 3),
             {{UIString(ToolkitTexts::kOk, 3),
               WidgetCallback(makeUIThreadCallback(this, &CustomMetadataBuilderPanel::removeSelected, true), {})},
              {UIString(ToolkitTexts::kCancel, 3), WidgetCallback()}});
   return 0;
}

// Collects the untagged fields in their old order and then replaces the current tab's list with
// them; the other tab's list is not touched.
int CustomMetadataBuilderPanel::removeSelected(const NotifyMsg&)
{
   std::vector<LogAttribute> kept;
   const std::vector<LogAttribute>& fields = getAttribs();
   const unsigned short rows = static_cast<unsigned short>(tags_.size());
   for (unsigned short row = 0; row < rows && row < fields.size(); ++row)
      if (!tags_[row])
         kept.push_back(fields[row]);
   getAttribs() = std::move(kept);
   // Must follow the assignment, because the new tags are sized from the shortened list. The
   // cursor is cleared next, since its row may no longer exist or may hold another field.
   resetTags();
   setCurPos(-1, -1);
   table_->redraw();
   remove_->setActive(false);
   modified_ = true;
   return 0;
}

// Replaces both lists, not just the one on show, and does not merge with what was there. A null or
// invalid cookie leaves the lists as they are.
int CustomMetadataBuilderPanel::copyAttributes(const NotifyMsg& message)
{
   const Cookie source(message.getMessageName());
   if (!source.isNull() && source.kind() != Cookie::eInvalid) {
      const LightweightString<wchar_t> folder = getProjectDirectory(source, {});
      summary_.assetMetadata_ = LogAttribute::load(folder + kAssetFile);
      summary_.markerMetadata_ = LogAttribute::load(folder + kMarkerFile);
      // The images are resolved against the source project's resources folder, since the loaded
      // references belong to that project and not to the one being edited.
      const LightweightString<wchar_t> resources = getProjectResourcesDir(source);
      resolveImages(summary_.assetMetadata_, resources);
      resolveImages(summary_.markerMetadata_, resources);
   }
   // The current list may now have a different length, so the old tags would belong to the wrong
   // rows.
   resetTags();
   table_->redraw();
   modified_ = true;
   return 0;
}

bool CustomMetadataBuilderPanel::sameField(const LogAttribute& a, const LogAttribute& b)
{
   return a.getInternalName() == b.getInternalName();
}

// The field goes to the end of the current tab's list with an untagged row of its own. A message
// without a field is ignored.
int CustomMetadataBuilderPanel::handleAttribAdded(const NotifyMsg& message)
{
   const Zb::Ptr<FieldData> data = message.getData<FieldData>();
   if (!data)
      return 0;
   getAttribs().push_back(data->field_);
   tags_.push_back(false);
   // A field added from outside the table changes the lists all the same.
   modified_ = true;
   table_->redraw();
   return 0;
}

// Looks for the field by internal name in the current tab's list and replaces it in place, so its
// row and tag stay valid. If none matches, nothing is changed or marked modified.
int CustomMetadataBuilderPanel::handleAttribModified(const NotifyMsg& message)
{
   const Zb::Ptr<FieldData> data = message.getData<FieldData>();
   if (!data)
      return 0;
   for (LogAttribute& field : getAttribs())
      if (sameField(field, data->field_)) {
         field = data->field_;
         modified_ = true;
         table_->redraw();
         break;
      }
   return 0;
}

// Sizes tags_ to the current tab's list, so tab_ and the list must already be up to date when this
// is called.
void CustomMetadataBuilderPanel::resetTags()
{
   tags_.assign(getSize(), false);
   updateRemoveButton();
}

// Depends on tab_, so it is called again after each change of tab.
void CustomMetadataBuilderPanel::setEmptyLabel()
{
   emptyLabel_ =
      resourceStrW(CardSettingsTexts::kNoFieldsYet)
         .substitute(L"$TYPE$", resourceStrW(tab_ == 0 ? CardSettingsTexts::kAssetNoun : CardSettingsTexts::kMarkerNoun, 1));
}

// Moving to a values cell also starts the list editor there. The field's type is not checked here,
// so a caller must pass column 2 only for a list field; (-1, -1) clears the cursor without
// starting anything.
void CustomMetadataBuilderPanel::setCurPos(int column, int row)
{
   curPos_ = XY<int>(column, row);
   if (column == 2 && row >= 0 && listEditor_)
      listEditor_->startEditing(this, XY<int>(column, row));
}

void CustomMetadataBuilderPanel::updateRemoveButton()
{
   // The button is null until createWidgets has made it.
   if (!remove_)
      return;
   remove_->setActive(anyTagged());
   remove_->redraw();
}

int CustomMetadataBuilderPanel::handleMessageEvent(const LightweightString<char>& message, Glob* sender)
{
   if (message == "TableWidget::tagsChanged") {
      updateRemoveButton();
      return 1;
   }
   if (message == DropDownMenuButton::dropDownMenuButtonMsg && sender == add_) {
      const unsigned short chosen = add_->getMenuData().getSelectedItem();
      // The add menu's choice is handed on as a message name, the same form in which the other
      // commands get their argument.
      addMetadata(NotifyMsg(add_->getMenuData().getItem(chosen).getId()));
      return 1;
   }
   return 0;
}

int CustomMetadataBuilderPanel::handleDataMessageEvent(const LightweightString<char>& message, Glob*, const Zb::Ptr<iObject>&)
{
   if (message != TabbedDialogue::changePageMsg)
      return 0;
   // Set before the calls below, which read the list and the label's noun through it. An index
   // other than 1 counts as the asset tab.
   tab_ = tabs_->getCurrentTabIndex() == 1 ? 1 : 0;
   tags_.clear();
   resetTags();
   setEmptyLabel();
   setCurPos(-1, -1);
   table_->redraw();
   remove_->setActive(false);
   return 1;
}

int CustomMetadataBuilderPanel::handleEvent(Event& event)
{
   // The context menu, also for a right click in the table.
   if (event.type_ == eMouseRightPress) {
      openContextMenu(event.mouse_.local);
      return 1;
   }
   if (event.type_ == eMessageEvent) {
      // The payload decides the route: a tab change is recognised only in a message with data, tag
      // changes and the add menu only in one without. What neither handler takes goes on to the
      // base panel.
      const int handled = event.data_ ? handleDataMessageEvent(event.message_, event.sender_, event.data_)
                                      : handleMessageEvent(event.message_, event.sender_);
      if (handled)
         return handled;
   }
   return StandardPanel::handleEvent(event);
}
