#pragma once

#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "outside/editing/Edit.h"
#include "outside/editing/LogAttribute.h"
#include "outside/editing/Vob.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/Cookie.h"

#include <vector>

class TableWidget;

// What every file card is made from: the item it describes, its size, the view it follows
// and the card's setting word.
class EDITORPANELS_API FileCardBase : public StandardPanel
{
public:
   class EDITORPANELS_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(const Cookie& cookie, const XY<int>& size, const Zb::Ptr<Vob>& vob, int setting);
      Cookie cookie;
      Zb::Ptr<Vob> vob;
      // 1: the card is part of another window (no title, no frame of its own).
      int setting = 0;
   };

   FileCardBase(const Cookie& cookie, const StandardPanel::InitArgs& args);
   explicit FileCardBase(const InitArgs& args);
   const Cookie& getCookie() const { return cookie_; }

private:
   Cookie cookie_;
};

// The file card of an edit, two forms:
// - the facts card (made from a cookie): a movable panel of its facts, one text line each
//   ("Name", "Type", "Length"), found by idstring ("FileCard"); one per edit: opening it
//   again brings the card forward;
// - the attribute card (FileCard::InitArgs): a table of the edit's log attributes that its
//   filter lets through, a name and a value column of one row each, the values editable.
class EDITORPANELS_API FileCard : public FileCardBase
{
public:
   // Decides which log attributes of an edit a card lists.
   class EDITORPANELS_API iAttributeFilter : public iObject
   {
   public:
      ~iAttributeFilter() override = default;
      virtual bool isEligible(const EditPtr& edit, const LogAttribute& attribute) const = 0;
   };

   // Lists every attribute; with its flag set, only those that apply to the edit's log type.
   class EDITORPANELS_API DefaultAttributeFilter : public iAttributeFilter
   {
   public:
      explicit DefaultAttributeFilter(bool applicableOnly) : applicableOnly_(applicableOnly) {}
      bool isEligible(const EditPtr& edit, const LogAttribute& attribute) const override;

   private:
      bool applicableOnly_;
   };

   class EDITORPANELS_API InitArgs : public FileCardBase::InitArgs
   {
   public:
      InitArgs(const Cookie& cookie, const XY<int>& size, const Zb::Ptr<Vob>& vob, int setting,
               const Zb::Ptr<iAttributeFilter>& filter);
      // Null: a DefaultAttributeFilter with its flag set.
      Zb::Ptr<iAttributeFilter> filter;
   };

   FileCard(const Cookie& edit, const StandardPanel::InitArgs& args);
   explicit FileCard(const InitArgs& args);
   ~FileCard() override;

   // The log attributes of the edit that the filter lets through, in order: the project's
   // custom attributes, then the edit's own attributes not among them.
   static std::vector<LogAttribute> getVisibleLogAttributes(const EditPtr& edit, const Zb::Ptr<iAttributeFilter>& filter);

   // The attribute card's table and what it lists; null and empty for a facts card.
   TableWidget* getTable() const { return table_; }
   const std::vector<LogAttribute>& getAttributes() const { return attributes_; }

   // The card of the play machine's edit, else of the record machine's; null without either.
   static FileCard* showForPlayMachine();

private:
   class AttributeAdaptor;
   TableWidget* table_ = nullptr;
   std::vector<LogAttribute> attributes_;
};
