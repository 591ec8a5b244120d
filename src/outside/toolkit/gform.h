#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/TitleButton.h"

#include <vector>

class configb;

// A form: rows of fields, each bound to one key of a key-value block (configb) that holds
// the fields' values. The block is not owned and must outlive the form. Fields are
// described first (gformField), the form then makes one widget per row, in order, top down.
// A change of a field is written into the block at once and told to the form's owner with
// changedMsg. Main thread.
struct TOOLKIT_API gformField
{
   enum eKind : uint8_t
   {
      eChoice, // gvf_but_opt
      eSwitch, // gvf_but_Bool
      eBlank   // gvf_dummy
   };
   // A choice among texts, stored as the chosen text (UTF-8).
   static gformField choice(const char* key, const UIString& label, const std::vector<UIString>& entries);
   // A switch, stored as "1" or "0".
   static gformField switchField(const char* key, const UIString& label);
   // An empty row.
   static gformField blank();

   eKind kind = eBlank;
   LightweightString<char> key;
   UIString label;
   std::vector<UIString> entries;
};

class TOOLKIT_API gform : public Glob
{
public:
   // The name is kept to its first 63 characters (the form's name field is 64 wide).
   class TOOLKIT_API InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs(const LightweightString<char>& name, const std::vector<gformField>& fields, configb* block, Glob* owner, int width);
      LightweightString<char> name;
      std::vector<gformField> fields;
      configb* block = nullptr;
      Glob* owner = nullptr;
   };
   static constexpr size_t kNameSize = 64;
   static const char* const changedMsg; // "gform::changed"

   explicit gform(const InitArgs& args);
   ~gform() override;

   // The height of a form of `rows` rows: a row height and a row gap each.
   static int calcHeight(size_t rows);

   const LightweightString<char>& getName() const { return name_; }
   configb* getBlock() const { return block_; }
   // The field widgets, in row order (a blank row's is a gvf_dummy).
   const std::vector<Glob*>& getFields() const { return fields_; }
   // Reads every field's value from the block again.
   void reload();
   // Writes a field's value and tells the owner.
   void store(const LightweightString<char>& key, const LightweightString<char>& value);

   // A switch's message: its state is stored.
   int handleEvent(Event& event) override;
   void draw() override;

private:
   LightweightString<char> name_;
   configb* block_;
   GlobHandle<> owner_;
   std::vector<Glob*> fields_;
};

// A choice button: its title the field's label, its face the chosen entry. Each activation
// (its form hears it) moves to the next entry. Until a value is stored, or when the
// stored text is none of the entries, the face is empty and nothing is chosen.
class TOOLKIT_API gvf_but_opt : public TitleButton
{
public:
   gvf_but_opt(const gformField& field, const GlobCreationInfo& info);
   ~gvf_but_opt() override;

   const LightweightString<char>& getKey() const { return key_; }
   const std::vector<UIString>& getEntries() const { return entries_; }
   // The index of the entry shown; -1 for none.
   int getChoice() const { return choice_; }
   // Chooses the entry whose text equals `text` and stores it; false, changing nothing, when
   // no entry has that text.
   bool choose(const LightweightString<wchar_t>& text);
   // The next entry (after the last, the first), stored: what an activation does.
   void next();
   // Shows the block's value without storing anything.
   void load(const configb& block);
   int handleEvent(Event& event) override;

private:
   void show(int choice);
   void store();

   LightweightString<char> key_;
   std::vector<UIString> entries_;
   int choice_ = -1;
};

// A switch: a check box, ticked when the block holds a non-zero number under its key; a click
// is stored by its form.
class TOOLKIT_API gvf_but_Bool : public Checkbox
{
public:
   gvf_but_Bool(const gformField& field, const GlobCreationInfo& info);
   ~gvf_but_Bool() override;

   const LightweightString<char>& getKey() const { return key_; }
   void load(const configb& block);

private:
   LightweightString<char> key_;
};

// An empty row of a form: draws nothing and takes no events.
class TOOLKIT_API gvf_dummy : public Glob
{
public:
   explicit gvf_dummy(const GlobCreationInfo& info);
   ~gvf_dummy() override;
   void draw() override {}
};
