#pragma once

#include "OS/LightweightString.h"
#include "OS/XY.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/iTableAdaptor.h"
#include "outside/utility/TextFile.h"

#include <string_view>
#include <vector>

class Button;
class DropDownMenuButton;
class TableWidget;

// The EDL inspector: a window showing text files line by line in a monospaced table, lines
// beginning "COMMENT" coloured (in the warning colour when they hold "WARNING"). With several
// files a drop-down chooses the file shown; "edit_it" opens it in the desktop's application.
// The window's size is remembered; each new one opens 20 pixels right and down of the last.
// Main thread.
class edlwin : public StandardPanel, public iTableAdaptor
{
public:
   using WString = LightweightString<wchar_t>;

   // The bound of a file shown, in MiB, when the setting "EDLInspectorLimitMb" gives none: a
   // larger file is refused (an empty table, a log line and a message to the user).
   static constexpr int kDefaultLimitMb = 64;
   // The bound in bytes: the setting when it is a whole number from 1 to 4095, else the
   // default.
   static uint64_t maxFileBytes();
   static constexpr const char* kFontName = "Lucida Console";
   static constexpr int kFontSize = 14;

   // files: full paths, at least one. owner, which may go first, is told when the inspector
   // goes ("edlwin_has_gone <address>").
   edlwin(const std::vector<WString>& files, Glob* owner, const Palette& palette);
   ~edlwin() override;

   // The size preference "Edl inspector window size", 800 x 480 by default.
   static XY<int> getSizeForWindow();
   // The toolkit's place for a window of that size, moved by (+20n, -20n), n inspectors open.
   static XY<int> getPosForWindow();
   static int panelCount() { return panelCount_; }

   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleEvent(Event& event) override;
   void resized() override;

   // iTableAdaptor: one column, one row per line.
   unsigned getSize() const override { return text_.getNumLines(); }
   WString getFieldText(const XY<int>& cell) const override;
   char getFieldType(const XY<int>&) const override { return 'a'; }
   bool isReadOnly(const XY<int>&) const override { return true; }
   void getFieldColours(const XY<int>& cell, TableCellColours& colours) const override;
   std::vector<TableColumnDescription> getColumnDefinitions() const override;

   // The colour a line is shown in, or none (the table's own) -- the colouring rule alone.
   enum eLineColour { eNormal, eComment, eWarning };
   static eLineColour colourOf(std::string_view line);

   const TextFile& getText() const { return text_; }
   unsigned getCurrent() const { return current_; }
   TableWidget* getTable() const { return table_; }
   DropDownMenuButton* getFileChooser() const { return chooser_; }
   Button* getEditButton() const { return edit_; }

private:
   void load(unsigned index);
   // The width of the longest line (most UTF-8 bytes) in the table's font, with margins; 0
   // without lines.
   int longestLineWidth() const;

   GlobHandle<Glob> owner_;
   std::vector<WString> files_;
   TextFile text_;
   unsigned current_ = 0;
   TableWidget* table_ = nullptr;
   DropDownMenuButton* chooser_ = nullptr;
   Button* edit_ = nullptr;
   Palette palette_;
   int columnWidth_ = 0;

   static int panelCount_;
};
