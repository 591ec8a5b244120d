/*
 * Builds a form of rows from field descriptions and keeps their widgets in step with a key-value
 * block. Values travel from the block to the widgets through reload and each field's load, and
 * back through gform::store, which also tells the owner. A switch's change reaches store by way of
 * gform::handleEvent, while a choice button handles its own activation and calls its parent form.
 * Loading never stores, so a reload does not tell the owner of a change.
 */
#include "outside/toolkit/gform.h"

#include "outside/toolkit/Event.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/configb.h"

#include <algorithm>
#include <cstdlib>

namespace {

const char* const kNextMsg = "gform::next";

} // namespace

gformField gformField::choice(const char* key, const UIString& label, const std::vector<UIString>& entries)
{
   gformField field;
   field.kind = eChoice;
   field.key = key;
   field.label = label;
   field.entries = entries;
   return field;
}

gformField gformField::switchField(const char* key, const UIString& label)
{
   gformField field;
   field.kind = eSwitch;
   field.key = key;
   field.label = label;
   return field;
}

gformField gformField::blank()
{
   // The default kind is eBlank, so an untouched field already describes an empty row.
   return gformField();
}

// gform ----------------------------------------------------------------------------------------

const char* const gform::changedMsg = "gform::changed";

gform::InitArgs::InitArgs(const LightweightString<char>& n, const std::vector<gformField>& f, configb* b, Glob* o, int width)
   : GlobCreationInfo(width, calcHeight(f.size())), name(n), fields(f), block(b), owner(o)
{
}

// The last row has its gap too: with a row of 20 and a gap of 4, three rows take 72.
int gform::calcHeight(size_t rows)
{
   return int(rows) * (UifStd::getRowHeight() + UifStd::getRowGap());
}

gform::gform(const InitArgs& args) : Glob(args), block_(args.block), owner_(args.owner)
{
   // One place is left for a terminator: a name of 63 characters is kept whole, one of 64 loses
   // its last.
   name_ = args.name.size() < kNameSize ? args.name : LightweightString<char>(args.name.c_str(), kNameSize - 1);
   setIdString(name_);
   const int row = UifStd::getRowHeight();
   // The same step as in calcHeight, so the rows exactly fill a form of that height.
   const int step = row + UifStd::getRowGap();
   for (size_t i = 0; i < args.fields.size(); ++i) {
      const gformField& field = args.fields[i];
      const Glob::Placement at = Glob::UserTopLeft(0, int(i) * step);
      const GlobCreationInfo info(width(), row);
      Glob* widget = nullptr;
      switch (field.kind) {
      case gformField::eChoice: {
         widget = createChild<gvf_but_opt>(info, at, field);
         break;
      }
      case gformField::eSwitch:
         widget = createChild<gvf_but_Bool>(info, at, field);
         break;
      case gformField::eBlank:
         widget = createChild<gvf_dummy>(info, at);
         break;
      }
      // One entry per field in row order; handleEvent also uses this list to recognise messages
      // from its own fields.
      fields_.push_back(widget);
   }
   reload();
}

gform::~gform() = default;

void gform::reload()
{
   // Without a block the widgets keep the state they were made with.
   if (!block_)
      return;
   for (Glob* field : fields_) {
      // A blank row matches neither cast and is passed over.
      if (auto* choice = dynamic_cast<gvf_but_opt*>(field))
         choice->load(*block_);
      else if (auto* onOff = dynamic_cast<gvf_but_Bool*>(field))
         onOff->load(*block_);
   }
}

void gform::store(const LightweightString<char>& key, const LightweightString<char>& value)
{
   if (block_)
      block_->set(key, value);
   // The owner is told even when there is no block to write to, and is looked up through its
   // handle at each change.
   if (Glob* owner = owner_.get())
      sendMsg(owner, this, changedMsg);
}

int gform::handleEvent(Event& event)
{
   if (event.type_ != eMessageEvent)
      return Glob::handleEvent(event);
   const bool own = std::find(fields_.begin(), fields_.end(), event.sender_) != fields_.end();
   if (!own)
      return Glob::handleEvent(event);
   // Only switches are stored here; a choice button has already stored its entry by itself.
   if (auto* onOff = dynamic_cast<gvf_but_Bool*>(event.sender_)) {
      store(onOff->getKey(), onOff->getState() ? "1" : "0");
      return 1;
   }
   return Glob::handleEvent(event);
}

void gform::draw()
{
}

// Fields -----------------------------------------------------------------------------------------

gvf_but_opt::gvf_but_opt(const gformField& field, const GlobCreationInfo& info)
   : TitleButton(field.label, UIString(LightweightString<wchar_t>()), info), key_(field.key), entries_(field.entries)
{
   setIdString(key_);
   // An activation tells the button itself, which moves on.
   requestCallback(kNextMsg, this);
}

gvf_but_opt::~gvf_but_opt() = default;

int gvf_but_opt::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent && event.message_ == kNextMsg) {
      next();
      return 1;
   }
   return TitleButton::handleEvent(event);
}

// With three entries, 0 to 2 are accepted; any other index becomes -1 and empties the face.
void gvf_but_opt::show(int choice)
{
   choice_ = choice >= 0 && size_t(choice) < entries_.size() ? choice : -1;
   setLabel(choice_ < 0 ? UIString(LightweightString<wchar_t>()) : entries_[size_t(choice_)]);
}

void gvf_but_opt::store()
{
   if (choice_ < 0)
      return;
   // Relies on the form being the button's direct parent; under any other parent the choice is
   // shown but not stored.
   if (auto* form = dynamic_cast<gform*>(parent()))
      form->store(key_, toUTF8(entries_[size_t(choice_)].getString()));
}

void gvf_but_opt::next()
{
   if (entries_.empty())
      return;
   // With three entries, -1 goes to 0, 0 to 1, and 2 wraps round to 0.
   show(choice_ < 0 ? 0 : int((size_t(choice_) + 1) % entries_.size()));
   store();
}

// The match is exact, letter case included, and the first of two equal entries wins.
bool gvf_but_opt::choose(const LightweightString<wchar_t>& text)
{
   for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].getString() == text) {
         show(int(i));
         store();
         return true;
      }
   return false;
}

void gvf_but_opt::load(const configb& block)
{
   // A negative index means that the block has no such key, which leaves nothing chosen.
   const int index = block.in(key_);
   int choice = -1;
   if (index >= 0) {
      const LightweightString<wchar_t> stored = fromUTF8(block.valueAt(index));
      for (size_t i = 0; i < entries_.size() && choice < 0; ++i)
         if (entries_[i].getString() == stored)
            choice = int(i);
   }
   // Shown without a store, so a stored text that is none of the entries stays in the block until
   // the user picks another.
   show(choice);
}

gvf_but_Bool::gvf_but_Bool(const gformField& field, const GlobCreationInfo& info) : Checkbox(field.label, info), key_(field.key)
{
   setIdString(key_);
}

gvf_but_Bool::~gvf_but_Bool() = default;

void gvf_but_Bool::load(const configb& block)
{
   const int index = block.in(key_);
   // "1" and "2" tick the box; "0", a text without a leading number such as "yes", and a missing
   // key leave it clear.
   setState(index >= 0 && std::atoi(block.valueAt(index).c_str()) != 0);
}

gvf_dummy::gvf_dummy(const GlobCreationInfo& info) : Glob(info)
{
}

gvf_dummy::~gvf_dummy() = default;
