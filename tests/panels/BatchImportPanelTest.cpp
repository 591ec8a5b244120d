// The batch import table, its cell editors, the import options and the archive details, over
// small real media files made by the tests (a sound file, a picture stream) and a small zip.
#include "misc/ResourceStrings.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editorpanels/ImportFileBrowser.h"
#include "outside/editorpanels/MediaRelocationWidgets.h"
#include "outside/editorpanels/TranscodeFormatButtons.h"
#include "outside/importexport/DiskManager.h"
#include "outside/importexport/ImportTask.h"
#include "outside/importexport/Importer.h"
#include "outside/importexport/UnArchiver.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/MenuGlob.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/SystemUtils.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "panels/ArchiveDetailsPanel.h"
#include "panels/BatchImportPanel.h"
#include "panels/ImageImportOptsPanel.h"
#include "support/CurrentProjectGuard.h"
#include "support/Files.h"
#include "support/SoundFile.h"
#include "support/Text.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using ZbTest::wide;

// A mono 16-bit sound file of `samples` silent samples at 8 kHz.
std::string writeWav(const std::string& name, uint32_t samples = 800)
{
   // The default of 800 samples at 8 kHz lasts a tenth of a second.
   return ZbTest::writeFile(ZbTest::homeFile(name), ZbTest::wavBytes(samples));
}

// A raw picture stream of two 16 by `height` frames at 25 frames a second.
std::string writePictures(const std::string& name, int height = 16)
{
   // F25:1 is the rate and Ip marks the frames as progressive, which is where the "25" and the "p"
   // of "16x720p" in the table come from.
   std::string bytes = "YUV4MPEG2 W16 H" + std::to_string(height) + " F25:1 Ip A1:1 C420jpeg\n";
   // A 4:2:0 frame takes one and a half bytes a pixel, so 16 by 16 needs 384 bytes after its FRAME
   // line.
   for (int frame = 0; frame < 2; ++frame)
      bytes += "FRAME\n" + std::string(16 * height * 3 / 2, '\x80');
   return ZbTest::writeFile(ZbTest::homeFile(name), bytes);
}

// Gives the menu's texts in order; an index into the result is used as the index for chooseItem.
std::vector<std::wstring> entriesOf(const DropDownMenuButton& button)
{
   std::vector<std::wstring> texts;
   for (unsigned short i = 0; i < button.getMenuData().size(); ++i)
      texts.push_back(ZbTest::wstring(button.getMenuData().getItem(i).getText().getString()));
   return texts;
}

std::string fixture(const char* name)
{
   // The name is added with no separator, so ZB_IMPORT_FIXTURES has to end in one.
   return std::string(ZB_IMPORT_FIXTURES) + name;
}

// Gives each test a new panel without rows. The helpers go the way a user does: add files, read
// the cells, press the button, with a column as x and a row as y, both from 0.
class BatchImport : public ::testing::Test
{
protected:
   void SetUp() override
   {
      // The default mode outlives a panel, so it is set before the panel is made; otherwise a
      // choice made in an earlier test would carry over.
      setDefaultImportMode(0);
      panel_ = new BatchImportPanel(BatchImportPanel::InitArgs(UIString(11539), 3));
   }
   // panel_ may be null here, as pressDoIt clears it once the panel has deleted itself; deleting
   // null does nothing.
   void TearDown() override { delete panel_; }

   // Adds the files and gives the new rows.
   ImportItems add(const std::vector<std::string>& paths)
   {
      // There may be fewer rows than paths: take.y4m and take.wav, for example, become one item.
      BatchImportPanel::Paths wides;
      for (const std::string& path : paths)
         wides.push_back(wide(path));
      ImportItems items = Importer::expandFolders(wides);
      panel_->setupImportFileListFrom(items);
      return items;
   }
   std::wstring text(int x, int y) const { return ZbTest::wstring(panel_->getFieldText(XY<int>(x, y))); }
   // Presses the do-it button and gives the import task it queued (null unless exactly one);
   // panel_ is null afterwards when the panel deleted itself.
   Zb::Ptr<ImportTask> pressDoIt()
   {
      // Taken before the press, because the panel may delete itself and a plain pointer could not
      // tell that it has.
      const GlobHandle<BatchImportPanel> panel(panel_);
      sendMsg(panel_, panel_, StandardPanel::doItMsg);
      // Callers switch the queue to manual run first; otherwise the task could start and leave the
      // queue before it is read here.
      const std::vector<Zb::Ptr<iBackgroundTask>> tasks = UIBackgroundTasksQueue::instance()->getQueuedTasks();
      // Lets a deletion that was put off happen now, before the handle is asked whether the panel
      // is still there.
      Glib::runPendingCalls();
      if (!panel.valid())
         panel_ = nullptr;
      return tasks.size() == 1 ? Zb::dynamicCast<ImportTask>(tasks[0]) : Zb::Ptr<ImportTask>();
   }

   BatchImportPanel* panel_ = nullptr;
};

} // namespace

TEST_F(BatchImport, ReadsRealFilesIntoRowsWithTheirContentRateAndFormat)
{
   const std::string sound = writeWav("sound.wav");
   const std::string pictures = writePictures("pictures.y4m", 720);
   // Two different failures: the kind of notes.txt is unknown to the importer, while broken.mov
   // has a known ending but bytes that cannot be read.
   const std::string unknown = ZbTest::writeFile(ZbTest::homeFile("notes.txt"), "text");
   const std::string broken = ZbTest::writeFile(ZbTest::homeFile("broken.mov"), "not a movie");
   add({sound, pictures, unknown, broken});
   ASSERT_EQ(panel_->getSize(), 4u);

   EXPECT_EQ(text(0, 0), L"sound.wav");
   EXPECT_EQ(text(1, 0), ZbTest::wstring(resourceStrW(10014))) << "sound only";
   EXPECT_EQ(text(1, 1), ZbTest::wstring(resourceStrW(10048))) << "pictures only";
   EXPECT_EQ(text(2, 1), L"25");
   EXPECT_EQ(text(3, 1), L"16x720p");
   EXPECT_EQ(text(1, 2), ZbTest::wstring(resourceStrW(10007))) << "a kind the importer does not know";
   EXPECT_EQ(panel_->getItems()[3]->importability(), int(eImportUnreadable)) << "an unreadable file is a row, not a crash";
   EXPECT_EQ(text(4, 3), ZbTest::wstring(resourceStrW(2001)));
   for (unsigned row = 0; row < 4; ++row)
      EXPECT_TRUE(panel_->getTag(row)) << "new rows are tagged";
   EXPECT_TRUE(panel_->getDoItButton()->isActive());
   EXPECT_TRUE(panel_->getRemoveFilesButton()->isActive());
}

TEST_F(BatchImport, CellTypesReadOnlyCellsAndColoursFollowTheItem)
{
   const std::string sound = writeWav("sound.wav");
   const std::string pictures = writePictures("pictures.y4m");
   add({sound, pictures});
   const Zb::Ptr<ImportFileInfoRep> soundItem = panel_->getItems()[0];
   const Zb::Ptr<ImportFileInfoRep> pictureItem = panel_->getItems()[1];

   struct Case
   {
      const char* what;
      unsigned row;
      int column;
      bool readOnly;
      // The number of the cell's editor, under which the table hands it out too: 1005, 1006 and
      // 1007 are asked for with getFieldEditor in later tests. The read-only cells in this table
      // all have 117.
      int type;
   };
   const Case cases[] = {
      {"names are never edited", 1, 0, true, 117},
      {"content of a file with one kind of stream", 0, 1, true, 117},
      {"a picture rate read from the file", 1, 2, true, 117},
      {"a sound file's rate", 0, 2, false, 1006},
      {"the picture format", 1, 3, false, 1007},
      {"a sound file has no picture format", 0, 3, true, 117},
      {"the encoding of pictures", 1, 4, false, 1005},
      {"the mode of a sound file", 0, 4, false, 119},
   };
   for (const Case& c : cases) {
      const XY<int> cell(c.column, int(c.row));
      EXPECT_EQ(panel_->isReadOnly(cell), c.readOnly) << c.what;
      EXPECT_EQ(panel_->getCellFieldType(cell), c.type) << c.what;
   }

   // The same cell was editable a moment ago, so the answer follows the item's present mode and
   // not just its kind.
   soundItem->setImportMode(eImportTranscode);
   EXPECT_TRUE(panel_->isReadOnly(XY<int>(4, 0))) << "a transcoded sound file keeps its mode";
   EXPECT_EQ(text(4, 0), ZbTest::wstring(resourceStrW(11621)));

   // text(0) is the colour of cells that can be edited and text(1) the dimmed one. Column 3 is
   // read-only for the sound file and open for the pictures, so the two rows show both.
   const Palette palette = UifStd::getColourScheme();
   TableCellColours colours;
   panel_->getFieldColours(XY<int>(3, 0), colours);
   EXPECT_EQ(colours.text, palette.text(1)) << "read-only cells are dimmed";
   panel_->getFieldColours(XY<int>(3, 1), colours);
   EXPECT_EQ(colours.text, palette.text(0));

   // An unimportable rate: only the rate column warns, and the text says why when no rate applies.
   pictureItem->setImportability(eImportNoFrameRate);
   // With no stream left there is no rate to show, so the rate cell gives the reason instead.
   pictureItem->setStreams(false, false);
   for (int column = 0; column < 5; ++column) {
      panel_->getFieldColours(XY<int>(column, 1), colours);
      EXPECT_EQ(colours.text, column == 2 ? palette.warningMark() : palette.text(1)) << column;
   }
   EXPECT_EQ(text(2, 1), ZbTest::wstring(resourceStrW(10055)));
}

TEST_F(BatchImport, NamesTellItemsOfSeveralFiles)
{
   const std::string pictures = writePictures("take.y4m");
   const std::string sound = writeWav("take.wav");
   add({pictures, sound});
   ASSERT_EQ(panel_->getSize(), 1u) << "pictures and sound of one name are one item";
   const Zb::Ptr<ImportFileInfoRep> item = panel_->getItems()[0];
   EXPECT_EQ(item->getImportFormat(), int(eImportMultiSource));
   // The label is the first file's name with a note in brackets. The note follows the import
   // format, 11494 for several sources and 11515 for a media file, and goes once a single source
   // file is left.
   EXPECT_EQ(text(0, 0), L"take.y4m" + ZbTest::wstring(paddedResourceStrW(11494, L" (", L")")));
   item->setImportFormat(eImportMediaFile);
   EXPECT_EQ(text(0, 0), L"take.y4m" + ZbTest::wstring(paddedResourceStrW(11515, L" (", L")")));
   item->setSourceFiles({item->name()});
   EXPECT_EQ(text(0, 0), L"take.y4m");
}

TEST_F(BatchImport, AnEditAppliesToTheTaggedRowsOfTheSameKind)
{
   // Four tagged rows: the edited one, one of another format, one whose rate may not be
   // edited, and one like the edited one. Then the same edit of an untagged row.
   add({writeWav("a.wav"), ZbTest::writeFile(ZbTest::homeFile("list.edl"), "TITLE: x\n"), writePictures("c.y4m"),
        writeWav("d.wav")});
   ASSERT_EQ(panel_->getSize(), 4u);
   TableWidget* table = panel_->getTable();
   // 1006 is the rate editor, the one column 2 has for a sound file.
   const Zb::Ptr<iCellEditor> editor = table->getFieldEditor(1006);
   ASSERT_TRUE(editor);
   auto* button = dynamic_cast<DropDownMenuButton*>(editor->getWidget(table));
   ASSERT_NE(button, nullptr);

   // The context names the edited cell, column 2 of row 0. The editor finds the item through it,
   // both to fill the button and to store the choice.
   TableCellContext context;
   context.cell = XY<int>(2, 0);
   context.table = table;
   editor->initWidgetFromData(context);
   const ImportItems& items = panel_->getItems();
   // Noted before the edit, so that the rows it must pass over can be shown to be unchanged.
   const Zb::FrameRate listRate = items[1]->videoDescription().frameRate;
   // The pictures are media files like the sound files; their rate is read from the file.
   ASSERT_EQ(items[2]->getImportFormat(), items[0]->getImportFormat());
   const Zb::FrameRate pictureRate = items[2]->videoDescription().frameRate;
   button->chooseItem(3); // "30"
   // All four rows are tagged, yet only a.wav and d.wav take the 30: the list has another format,
   // and the pictures have their rate from the file.
   EXPECT_TRUE(editor->storeData(context));
   EXPECT_EQ(items[0]->getAudioImportSettings().rate, Zb::eFrameRate30);
   EXPECT_EQ(items[3]->getAudioImportSettings().rate, Zb::eFrameRate30);
   EXPECT_EQ(items[1]->videoDescription().frameRate, listRate) << "another format";
   // Both places that could hold a wrongly copied rate are checked, the audio settings and the
   // video description.
   EXPECT_EQ(items[2]->getAudioImportSettings().rate, Zb::eFrameRateNone) << "its rate cell may not be edited";
   EXPECT_EQ(items[2]->videoDescription().frameRate, pictureRate) << "its rate cell may not be edited";

   // The edited row itself loses its tag, so the edit stays with it although d.wav is still
   // tagged.
   items[0]->setTag(false);
   editor->initWidgetFromData(context);
   button->chooseItem(0);
   editor->storeData(context);
   // Rate 1 is turned into its display text and back, the way a menu text becomes a rate, so entry
   // 0 is compared without naming its rate.
   EXPECT_EQ(items[0]->getAudioImportSettings().rate, Zb::getFrameRateFromDisplayString(Zb::getDisplayString(Zb::FrameRate(1))));
   EXPECT_EQ(items[3]->getAudioImportSettings().rate, Zb::eFrameRate30) << "an untagged row changes only itself";

   // A sound file's rate replaces its sync and forgets its timecode rate.
   items[0]->accessAttribs().set("TcFps", "25");
   button->chooseItem(1); // "23.976"
   editor->storeData(context);
   EXPECT_EQ(items[0]->accessAttribs().in("TcFps"), -1);
   // 23.976 is 24000/1001; choosing such a rate also sets the medium to 3.
   EXPECT_EQ(items[0]->getAudioImportSettings().medium, 3) << "a 1001 rate";

   // An edit decision list offers no 1001 rates.
   context.cell = XY<int>(2, 1);
   // One button serves all the rows, so it has to be filled again for the new cell before its
   // entries are read.
   editor->initWidgetFromData(context);
   for (const std::wstring& entry : entriesOf(*button))
      EXPECT_FALSE(Zb::has1001Factor(Zb::getFrameRateFromDisplayString(LightweightString<wchar_t>(entry.c_str()))));
}

TEST_F(BatchImport, ContentAndFormatChoices)
{
   add({writePictures("take.y4m"), writeWav("take.wav")});
   const Zb::Ptr<ImportFileInfoRep> item = panel_->getItems()[0];
   // A pair of pictures and sound comes in as eImportMultiSource. As a media file with further
   // video it offers the four contents checked below.
   item->setImportFormat(eImportMediaFile);
   item->setFurtherVideo(2);
   TableWidget* table = panel_->getTable();
   TableCellContext context;
   context.cell = XY<int>(1, 0);
   context.table = table;
   const Zb::Ptr<iCellEditor> contents = table->getFieldEditor(1004);
   auto* button = dynamic_cast<DropDownMenuButton*>(contents->getWidget(table));
   contents->initWidgetFromData(context);
   EXPECT_EQ(entriesOf(*button), (std::vector<std::wstring>{ZbTest::wstring(resourceStrW(10004)), ZbTest::wstring(resourceStrW(12117)),
                                                 ZbTest::wstring(resourceStrW(10048)), ZbTest::wstring(resourceStrW(10014))}));
   button->chooseItem(1);
   contents->storeData(context);
   // The second entry is stored as 9: the place in the menu and the content value are different
   // numbers.
   EXPECT_EQ(item->getContent(), 9);

   // Formats: a text the menu does not hold changes nothing.
   context.cell = XY<int>(3, 0);
   const Zb::Ptr<iCellEditor> formats = table->getFieldEditor(1007);
   auto* formatButton = dynamic_cast<DropDownMenuButton*>(formats->getWidget(table));
   formats->initWidgetFromData(context);
   const std::vector<std::wstring> entries = entriesOf(*formatButton);
   ASSERT_GE(entries.size(), 3u);
   // Finds the entry by its text, as its place is not fixed here. The file itself is progressive,
   // so this interlaced text is a real change.
   for (unsigned short i = 0; i < entries.size(); ++i)
      if (entries[i] == L"16x16i 16:9")
         formatButton->chooseItem(i);
   formats->storeData(context);
   EXPECT_EQ(ZbImport::getFormatDescription(*item), LightweightString<wchar_t>(L"16x16i 16:9"));
   // Replaces the menu by a single text that names no format and selects it. Storing must then
   // leave both the format and the width of 16 as they were.
   formatButton->setStrings({UIString(L"nothing of the kind")});
   formatButton->getMenuData().setSelectedItemPhysical(0, false);
   formats->storeData(context);
   EXPECT_EQ(ZbImport::getFormatDescription(*item), LightweightString<wchar_t>(L"16x16i 16:9")) << "no picture format of no size";
   EXPECT_EQ(item->videoDescription().getWidth(), 16);
}

TEST_F(BatchImport, AnEDLFormatOutsideTheTableShowsNoText)
{
   add({ZbTest::writeFile(ZbTest::homeFile("list.edl"), "TITLE: x\n")});
   const Zb::Ptr<ImportFileInfoRep> item = panel_->getItems()[0];
   // One index below the table and one past its end give an empty text; the valid index afterwards
   // shows a name again.
   for (int index : {-1, 99}) {
      item->setEDLFormatIndex(index);
      EXPECT_EQ(text(3, 0), L"") << index;
   }
   item->setEDLFormatIndex(1);
   EXPECT_EQ(text(3, 0), ZbTest::wstring(EDL::getFormatNameUI(1)));
}

TEST(ImportOptions, FormatGroupsSplitAt720And1081Lines)
{
   // Height and expected group, on both sides of each border: group 0 ends at 719, group 1 runs
   // from 720 to 1080 and group 2 starts at 1081.
   const std::pair<int, int> cases[] = {{719, 0}, {720, 1}, {1080, 1}, {1081, 2}};
   for (const auto& [height, group] : cases) {
      EXPECT_EQ(ImageImportOptsPanel::formatGroup(height), group) << height;
      Zb::Ptr<ImportFileInfoRep> item(new ImportFileInfoRep(wide(writePictures("g.y4m", height))));
      ImportItems items;
      items.push_back(item);
      // Reads the height from the file's header. The group under which the panel keeps its
      // settings depends on it, so this has to come before the panel is made.
      Importer::gatherMetadata(items, nullptr);
      item->setImportMode(eImportTranscode);
      ImageImportOptsPanel panel(ImageImportOptsPanel::InitArgs(nullptr, item));
      DropDownMenuButton* compression = panel.getTranscodeButtons()->getCompressionButton();
      // The entry differs between groups, 1 for group 0 up to 3 for group 2, so a choice stored
      // under the wrong group shows.
      compression->chooseItem((unsigned short)(group + 1));
      // The choice is kept twice, in the settings of the height group and on the item itself.
      EXPECT_EQ(ZbImport::getTranscodeSettings(group).compression.id, TranscodeFormatButtons::compressions()[group + 1].first)
         << height;
      EXPECT_EQ(item->getCompressionFormat(), TranscodeFormatButtons::compressions()[group + 1].first);
   }
}

TEST(ImportOptions, SummaryModesAndTheButtonLabel)
{
   Zb::Ptr<ImportFileInfoRep> item(new ImportFileInfoRep(wide(writeWav("s.wav"))));
   ImportItems items;
   items.push_back(item);
   Importer::gatherMetadata(items, nullptr);
   ImageImportOptsPanel panel(ImageImportOptsPanel::InitArgs(nullptr, item));
   std::vector<std::string> names;
   for (const Zb::AttribValuePair& row : panel.getSummary())
      names.push_back(std::string(row.getName().c_str()) + "=" + row.getValue().c_str());
   // A sound file still gets the picture rows, with an empty type and a size of 0 by 0, ahead of
   // the sound rows.
   EXPECT_EQ(names, (std::vector<std::string>{"Video=", "File format=wav", "Type=", "Width=0", "Height=0", "Audio=",
                                              "Sample rate=8 kHz", "Channels=1", "Format=pcm_s16le", "Sample precision=16 bit"}));

   item->setSourceFiles({});
   item->setAudioDescription(ImportAudioDescription());
   // Builds the summary again from the item, which now has no source files and an empty sound
   // description; five of the ten rows are left.
   panel.initFormatSummary(false);
   EXPECT_EQ(panel.getSummary().size(), 5u) << "no file format row and no audio rows";

   // The modes act as one choice and are remembered as the default.
   sendMsg(&panel, panel.getModeCheckbox(1), Checkbox::tickedMsg);
   // One tick reaches three places: the item, the default kept outside the panel, and the other
   // checkbox, which goes off.
   EXPECT_EQ(item->getImportMode(), 1);
   EXPECT_EQ(getDefaultImportMode(), 1);
   EXPECT_FALSE(panel.getModeCheckbox(0)->getState());
   EXPECT_FALSE(panel.getTranscodeButtons()->isActive()) << "only a transcode has an output";
   sendMsg(&panel, panel.getModeCheckbox(1), Checkbox::tickedMsg);
   EXPECT_TRUE(panel.getModeCheckbox(1)->getState()) << "the checkbox that is on stays on";
   // These tests have no fixture to set the default mode, so it is put back by hand.
   setDefaultImportMode(0);

   // Forcing a transcode.
   item->setImportMode(0);
   DropDownVideoEncodingButton button(nullptr, nullptr);
   // The true forces a transcode: the item goes from mode 0 to 2 and is marked as transcode only.
   button.setCurrentItem(item, true);
   EXPECT_EQ(item->getImportMode(), 2);
   EXPECT_EQ(item->getTranscodeOnly(), 1);
   EXPECT_TRUE(button.getLabel().getString().startsWith(resourceStrW(11621).c_str()));
   // Nothing is forced here. The boxes for modes 0 and 1 are off because the item already carries
   // the mark the button has set.
   panel.setCurrentItem(item, false);
   EXPECT_FALSE(panel.getModeCheckbox(0)->isActive());
   EXPECT_FALSE(panel.getModeCheckbox(1)->isActive());
}

TEST(ArchiveDetails, TicksLabelsAndSizes)
{
   Zb::Ptr<ImportFileInfoRep> archive(new ImportFileInfoRep(wide(fixture("clips.zip"))));
   ImportItems items;
   items.push_back(archive);
   Importer::gatherMetadata(items, nullptr);
   ASSERT_EQ(archive->importability(), int(eImportable));

   DropDownContentButton button(nullptr);
   button.setCurrentItem(archive);
   EXPECT_EQ(button.getLabel().getString(), resourceStrW(10004)) << "nothing chosen means all";
   button.press();
   ArchiveDetailsPanel* panel = button.getDropDown();
   ASSERT_NE(panel, nullptr);
   ASSERT_EQ(panel->getSize(), 2u) << "folders and the entry that climbs out are not listed";
   EXPECT_EQ(ZbTest::wstring(panel->getFieldText(XY<int>(0, 0))), L"clip.wav");
   EXPECT_TRUE(panel->getTag(0) && panel->getTag(1));
   EXPECT_EQ(archive->size(), 1644u + 6u) << "the sound file and the note";

   // Each pair is a row and its new tag. Without row 1, the note, the label says "1 item" and the
   // size falls from 1650 to the 1644 bytes of the sound file.
   panel->setTags({{1, false}}, 0);
   EXPECT_EQ(button.getLabel().getString(), LightweightString<wchar_t>(L"1 item"));
   EXPECT_EQ(archive->size(), 1644u);
   // Unticking the last row empties the choice, and an empty choice stands for the whole archive,
   // so the label returns to the text it had at the start.
   panel->setTags({{0, false}}, 0);
   EXPECT_TRUE(archive->cookies().empty());
   EXPECT_EQ(button.getLabel().getString(), resourceStrW(10004));
   button.press();
   button.press();
   // Asked for again, because the earlier pointer may no longer be valid after the presses.
   panel = button.getDropDown();
   ASSERT_NE(panel, nullptr);
   EXPECT_TRUE(panel->getTag(0) && panel->getTag(1)) << "an emptied choice opens with everything ticked";
   panel->setTags({{0, true}, {1, true}}, 0);
   EXPECT_EQ(button.getLabel().getString(), LightweightString<wchar_t>(L"2 items"));
}

TEST(ArchiveDetails, EntriesNeverLeaveTheirFolder)
{
   // Three names that lead out of /dest, then two links, marked by the fourth field, whose names
   // are fine but whose targets lead out. "a/../../b" goes down one folder and up two.
   const UnArchiver::Entry cases[] = {
      {L"../escape.wav", 1, false, false, L""},
      {L"/etc/passwd", 1, false, false, L""},
      {L"a/../../b", 1, false, false, L""},
      {L"link", 0, false, true, L"../../etc"},
      {L"link", 0, false, true, L"/etc"},
   };
   // An empty path is the refusal: it leaves nowhere to write the entry.
   for (const UnArchiver::Entry& entry : cases)
      EXPECT_TRUE(UnArchiver::confineEntry(L"/dest", entry).empty()) << ZbTest::narrow(entry.name);
   EXPECT_EQ(UnArchiver::confineEntry(L"/dest", {L"a/b.wav", 1, false, false, L""}), LightweightString<wchar_t>(L"/dest/a/b.wav"));
   // Seen from /dest/a the target "../b" is /dest/b, so a step up is allowed as long as it ends
   // within the folder.
   EXPECT_FALSE(UnArchiver::confineEntry(L"/dest", {L"a/l", 0, false, true, L"../b"}).empty()) << "a link within the folder";
}

TEST_F(BatchImport, PartialThenFullImportMakesClipsInTheProject)
{
   const ZbTest::CurrentProjectGuard project;
   ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(ZbTest::homeFile("import-project"))));
   // With manual run the task waits in the queue until runQueuedTasks, so the rows and the task
   // can be checked in between.
   UIBackgroundTasksQueue::instance()->setManualRun(true);
   add({writeWav("one.wav"), writeWav("two.wav")});
   // Added in a second step, which leaves the archive as the one tagged row and so makes the next
   // import a partial one.
   add({fixture("clips.zip")});
   ASSERT_EQ(panel_->getSize(), 3u);
   EXPECT_TRUE(panel_->getTag(2) && !panel_->getTag(0)) << "only the new rows are tagged";

   sendMsg(panel_, panel_, StandardPanel::doItMsg);
   ASSERT_EQ(panel_->getSize(), 2u) << "the imported row goes, the others stay";
   std::vector<Zb::Ptr<iBackgroundTask>> tasks = UIBackgroundTasksQueue::instance()->getQueuedTasks();
   ASSERT_EQ(tasks.size(), 1u);
   // The plain pointer stays good after the queue has run, because tasks still holds the task.
   auto* partial = dynamic_cast<ImportTask*>(tasks[0].get());
   ASSERT_NE(partial, nullptr);
   UIBackgroundTasksQueue::instance()->runQueuedTasks();
   ASSERT_EQ(partial->getEditsMade().size(), 1u) << "the archive's one sound file";
   EXPECT_TRUE(std::filesystem::exists(ZbTest::narrow(Zb::CurrentProject::getFolder()) + "/Imported/clips/clip.wav"));
   // The archive is unpacked into Imported/clips, so an entry climbing one step out of it would
   // land here.
   EXPECT_FALSE(std::filesystem::exists(ZbTest::narrow(Zb::CurrentProject::getFolder()) + "/Imported/escape.wav"));

   panel_->setTags({{0, false}, {1, false}}, 0);
   sendMsg(panel_, panel_, StandardPanel::doItMsg);
   // Replacing the list lets go of the first task, so partial must not be used from here on.
   tasks = UIBackgroundTasksQueue::instance()->getQueuedTasks();
   ASSERT_EQ(tasks.size(), 1u);
   auto* full = dynamic_cast<ImportTask*>(tasks[0].get());
   ASSERT_NE(full, nullptr);
   EXPECT_EQ(full->getItems().size(), 2u) << "nothing tagged imports every row";
   UIBackgroundTasksQueue::instance()->runQueuedTasks();
   EXPECT_EQ(full->getEditsMade().size(), 2u);
   UIBackgroundTasksQueue::instance()->setManualRun(false);
}

TEST_F(BatchImport, TheMenuOffersTheSyncToggleOnlyWhereAllowed)
{
   MenuGlob menu(GlobCreationInfo(100, 100));
   panel_->reviewMenu(menu);
   EXPECT_EQ(menu.getTitle(), UIString(11554));
   EXPECT_TRUE(menu.getItems().empty()) << "allow_sync_using_filenames is 0";
   // The message works although the menu does not offer the entry. Each one flips the stored
   // preference: on after the first, off after the second.
   sendMsg(panel_, panel_, "SyncOnFilenames_Toggle");
   EXPECT_TRUE(prefs().getPreference("Import : sync using filenames", false));
   sendMsg(panel_, panel_, "SyncOnFilenames_Toggle");
   EXPECT_FALSE(prefs().getPreference("Import : sync using filenames", false));
}

TEST_F(BatchImport, RemoveFilesTakesTheTaggedRowsOrTheCurrentOne)
{
   add({writeWav("a.wav"), writeWav("b.wav"), writeWav("c.wav")});
   // New rows are tagged, so clearing rows 0 and 2 leaves b.wav as the one to remove; c.wav then
   // moves up to row 1.
   panel_->setTags({{0, false}, {2, false}}, 0);
   sendMsg(panel_, panel_, "RemoveFiles");
   ASSERT_EQ(panel_->getSize(), 2u);
   EXPECT_EQ(text(0, 1), L"c.wav");
   // With no tag left the current row decides: the cursor goes to row 1, which is c.wav.
   panel_->setTags({{0, false}, {1, false}}, 0);
   panel_->getTable()->setCurPos(XY<int>(0, 1), 0);
   sendMsg(panel_, panel_, "RemoveFiles");
   ASSERT_EQ(panel_->getSize(), 1u);
   // Row 5 lies past the single row left, so there is no current row to fall back on.
   panel_->getTable()->setCurPos(XY<int>(0, 5), 0);
   sendMsg(panel_, panel_, "RemoveFiles");
   EXPECT_EQ(panel_->getSize(), 1u) << "no tagged row and no current row removes nothing";
   panel_->setTags({{0, true}}, 0);
   sendMsg(panel_, panel_, "RemoveFiles");
   EXPECT_EQ(panel_->getSize(), 0u);
   EXPECT_FALSE(panel_->getDoItButton()->isActive());
}

TEST_F(BatchImport, FormatTextsThatRepeatAreOfferedTwiceAndBothTakeTheFirstVariant)
{
   add({writePictures("take.y4m")});
   const Zb::Ptr<ImportFileInfoRep> item = panel_->getItems()[0];
   TableWidget* table = panel_->getTable();
   TableCellContext context;
   context.cell = XY<int>(3, 0);
   context.table = table;
   const Zb::Ptr<iCellEditor> formats = table->getFieldEditor(1007);
   auto* button = dynamic_cast<DropDownMenuButton*>(formats->getWidget(table));
   ASSERT_NE(button, nullptr);
   // Both entries are tried, the second one first; each has to end in the same stored variant.
   for (unsigned short chosen : {1, 0}) {
      SCOPED_TRACE(chosen);
      // The pictures with their format code and without it read the same.
      item->setVideoFormatUID(0x7E57);
      formats->initWidgetFromData(context);
      const std::vector<std::wstring> entries = entriesOf(*button);
      ASSERT_GE(entries.size(), 2u);
      EXPECT_EQ(entries[0], entries[1]);
      // The menu was filled while the code was 0x7E57. Changing it to 5 now means that 0x7E57 can
      // only come back through the stored choice.
      item->setVideoFormatUID(5);
      button->chooseItem(chosen);
      formats->storeData(context);
      // Entry 1 is the variant without the code, yet the code is stored: a choice is matched by
      // its text, and the first variant with that text wins.
      EXPECT_EQ(item->videoDescription().format.getDataFormat(), 0x7E57u);
   }
}

TEST_F(BatchImport, TheArchiveEditorShowsTheRowsArchiveAndStoresNothingItself)
{
   // Two tagged rows over the same archive: row 1 is edited, and row 0 must keep its own choice.
   add({fixture("clips.zip"), fixture("clips.zip")});
   const ImportItems& items = panel_->getItems();
   ASSERT_EQ(items.size(), 2u);
   TableWidget* table = panel_->getTable();
   // 1003 is the content editor for an archive; a media file's content uses 1004.
   ASSERT_EQ(panel_->getCellFieldType(XY<int>(1, 1)), 1003);
   const Zb::Ptr<iCellEditor> editor = table->getFieldEditor(1003);
   ASSERT_TRUE(editor);
   auto* button = dynamic_cast<DropDownContentButton*>(editor->getWidget(table));
   ASSERT_NE(button, nullptr);
   EXPECT_EQ(editor->getWidget(table), button) << "made once, then reused";
   TableCellContext context;
   context.cell = XY<int>(1, 1);
   context.table = table;
   editor->initWidgetFromData(context);
   EXPECT_EQ(button->getCurrentItem(), items[1]);
   EXPECT_TRUE(button->isVisible());
   // Ticks in the drop-down change the archive's item directly, so storing the cell has nothing to
   // copy. It still reports success.
   const size_t chosen = items[0]->cookies().size();
   EXPECT_TRUE(editor->storeData(context));
   EXPECT_EQ(items[0]->cookies().size(), chosen) << "the other tagged archive keeps its choice";
   // The same text is accepted from the editor's button and refused from the table, so here the
   // sender decides and not the message.
   EXPECT_TRUE(editor->isResponsibleForMessage("anything", button));
   EXPECT_FALSE(editor->isResponsibleForMessage("anything", table));
   editor->hide();
   EXPECT_FALSE(button->isVisible());
}

TEST_F(BatchImport, TheEncodingEditorCopiesAChoiceToTheTaggedPictureRows)
{
   add({writePictures("a.y4m"), writePictures("b.y4m"), writePictures("c.y4m"), writeWav("d.wav")});
   const ImportItems& items = panel_->getItems();
   ASSERT_EQ(items.size(), 4u);
   TableWidget* table = panel_->getTable();
   ASSERT_EQ(panel_->getCellFieldType(XY<int>(4, 0)), 1005);
   // Row 2 drops out of the edit. Row 1 stays in it and is marked as transcode only on the next
   // line, which is what forces the edited row when the cell opens.
   items[2]->setTag(false);
   items[1]->setTranscodeOnly(1);

   // Opening the cell: a row to modify that may only be transcoded forces the edited one.
   ASSERT_TRUE(table->openCellEditor(XY<int>(4, 0)));
   const Zb::Ptr<iCellEditor> editor = table->getFieldEditor(1005);
   auto* button = dynamic_cast<DropDownVideoEncodingButton*>(editor->getWidget(table));
   ASSERT_NE(button, nullptr);
   EXPECT_EQ(button->getCurrentItem(), items[0]);
   EXPECT_EQ(items[0]->getTranscodeOnly(), 1);
   EXPECT_EQ(items[0]->getImportMode(), int(eImportTranscode));

   // A choice in the drop-down is reported to the table, which stores it in the rows to modify.
   configb settings;
   settings.set("Quality", "high");
   // The choice is written to the edited item first; storing the cell then copies file type,
   // compression, settings and mode to the other tagged picture row.
   items[0]->setTranscodeFileType("mxf");
   items[0]->setCompression(7, settings);
   // The editor answers for its button's "VideoEncodingEditor" and not for "apply_to_all", which
   // is handed to the button itself below.
   EXPECT_FALSE(editor->isResponsibleForMessage("apply_to_all", button));
   EXPECT_TRUE(editor->isResponsibleForMessage("VideoEncodingEditor", button));
   Event change(eMessageEvent);
   change.message_ = "apply_to_all";
   change.sender_ = button;
   button->handleEvent(change);
   // Runs whatever the change has put off, so that the cell is closed and the choice stored before
   // the checks.
   Glib::runPendingCalls();
   EXPECT_EQ(table->getOpenCellEditor(), nullptr) << "the change closes the cell";
   for (unsigned row : {0u, 1u}) {
      EXPECT_EQ(items[row]->getTranscodeFileType(), LightweightString<char>("mxf")) << row;
      EXPECT_EQ(items[row]->getCompressionFormat(), 7) << row;
      EXPECT_EQ(items[row]->getCompressionSettings().read<LightweightString<char>>("Quality"), "high") << row;
      EXPECT_EQ(items[row]->getImportMode(), int(eImportTranscode)) << row;
   }
   EXPECT_NE(items[2]->getTranscodeFileType(), LightweightString<char>("mxf")) << "untagged";
   EXPECT_NE(items[2]->getCompressionFormat(), 7) << "untagged";

   // An item without pictures does not take the drop-down.
   items[2]->setContent(2);
   TableCellContext context;
   context.cell = XY<int>(4, 2);
   context.table = table;
   editor->initWidgetFromData(context);
   // The button still holds row 0's item: a row without pictures neither replaces nor clears it.
   EXPECT_EQ(button->getCurrentItem(), items[0]);
}

TEST_F(BatchImport, TheSizeLabelSumsEveryRowLeavingOutWhatAnArchiveNeverLists)
{
   const std::string sound = writeWav("a.wav");
   add({sound, fixture("clips.zip")});
   ASSERT_EQ(panel_->getSize(), 2u);
   // The archive's sound file and note; not the entry that climbs out of its folder.
   EXPECT_EQ(panel_->getItems()[1]->size(), 1644u + 6u);
   // Reads the label anew on each call, as it changes with the rows.
   const auto label = [this] { return ZbTest::wstring(panel_->getSizeLabel()->getText().getString()); };
   EXPECT_EQ(label(), ZbTest::wstring(paddedResourceStrW(10058, L"", L" : ") +
                                      bytesAsString(std::filesystem::file_size(sound) + 1644u + 6u, true)));

   panel_->setTags({{0, false}, {1, false}}, 0);
   // No row is tagged, so the current one, the archive in row 1, is removed. The sum falls to the
   // sound file alone, which counts although it is untagged.
   panel_->getTable()->setCurPos(XY<int>(0, 1), 0);
   sendMsg(panel_, panel_, "RemoveFiles");
   EXPECT_EQ(label(), ZbTest::wstring(paddedResourceStrW(10058, L"", L" : ") + bytesAsString(std::filesystem::file_size(sound), true)))
      << "every row counts, tagged or not";
   panel_->getTable()->setCurPos(XY<int>(0, 0), 0);
   sendMsg(panel_, panel_, "RemoveFiles");
   EXPECT_EQ(label(), L"") << "nothing to import, no size";
}

TEST_F(BatchImport, WithEveryRowTaggedOrNoneTheImportTakesAllRowsAndThePanelCloses)
{
   const ZbTest::CurrentProjectGuard project;
   ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(ZbTest::homeFile("import-all"))));
   // Holds the queue in manual run for the length of the test. The destructor also runs when an
   // ASSERT leaves early; it first runs what is still queued, so no task is left over for a later
   // test. Declared after the project guard, it is destroyed before it.
   struct ManualRun
   {
      ManualRun() { UIBackgroundTasksQueue::instance()->setManualRun(true); }
      ~ManualRun()
      {
         UIBackgroundTasksQueue::instance()->runQueuedTasks();
         UIBackgroundTasksQueue::instance()->setManualRun(false);
      }
   } manual;
   for (const bool tagged : {true, false}) {
      SCOPED_TRACE(tagged);
      // The first round ends with the panel deleting itself and pressDoIt clearing panel_, so the
      // second round needs a new one, made as in SetUp.
      if (!panel_)
         panel_ = new BatchImportPanel(BatchImportPanel::InitArgs(UIString(11539), 3));
      add({writeWav("one.wav"), writeWav("two.wav")});
      panel_->setTags({{0, tagged}, {1, tagged}}, 0);
      const Zb::Ptr<ImportTask> task = pressDoIt();
      ASSERT_TRUE(task);
      EXPECT_EQ(task->getItems().size(), 2u);
      EXPECT_FALSE(panel_) << "nothing is left to import: the panel goes";
      UIBackgroundTasksQueue::instance()->runQueuedTasks();
   }
}

TEST_F(BatchImport, AModeChosenInTheLastColumnIsTheItemsAndTheNewDefault)
{
   add({writeWav("a.wav")});
   const Zb::Ptr<ImportFileInfoRep> item = panel_->getItems()[0];
   const XY<int> cell(4, 0);
   std::vector<MenuItem> choices;
   panel_->getFieldChoices(cell, choices);
   ASSERT_EQ(choices.size(), 2u);
   EXPECT_EQ(choices[0].getText(), UIString(11611));
   EXPECT_EQ(choices[1].getText(), UIString(11610));

   // The rows build on each other: the unknown text comes after mode 1 and must leave it there,
   // and the last two go to 0 and back to 1.
   const struct
   {
      LightweightString<wchar_t> chosen;
      int mode;
   } rows[] = {{resourceStrW(11610), 1}, {L"something else", 1}, {resourceStrW(11611), 0}, {resourceStrW(11610), 1}};
   for (const auto& row : rows) {
      panel_->storeFieldText(row.chosen, cell);
      EXPECT_EQ(item->getImportMode(), row.mode) << ZbTest::narrow(row.chosen);
      EXPECT_EQ(getDefaultImportMode(), row.mode) << ZbTest::narrow(row.chosen);
      EXPECT_EQ(text(4, 0), ZbTest::wstring(resourceStrW(row.mode == 0 ? 11611 : 11610)));
   }
   // Tests without this fixture do not set the default mode first, so it is put back here.
   setDefaultImportMode(0);
}

TEST_F(BatchImport, AnUnimportableRowIsColouredByWhatStopsIt)
{
   add({writeWav("a.wav")});
   const Zb::Ptr<ImportFileInfoRep> item = panel_->getItems()[0];
   const Palette palette = UifStd::getColourScheme();
   const NormalisedRGB dim = palette.text(1), warning = palette.warningMark(), yellow(1.0, 1.0, 0.0);
   // Unsupported pictures or sound put the warning in the last column alone, a partial result
   // makes that column yellow, and an unreadable file warns across the whole row.
   const struct
   {
      int result;
      // others is the colour for columns 0 to 3, fourth the one for column 4.
      NormalisedRGB others, fourth;
   } rows[] = {
      {eImportUnsupportedVideo, dim, warning},
      {eImportUnsupportedAudio, dim, warning},
      {eImportPartial, dim, yellow},
      {eImportUnreadable, warning, warning},
   };
   for (const auto& row : rows) {
      item->setImportability(row.result);
      for (int column = 0; column < 5; ++column) {
         TableCellColours colours;
         panel_->getFieldColours(XY<int>(column, 0), colours);
         EXPECT_EQ(colours.text, column == 4 ? row.fourth : row.others) << row.result << " column " << column;
      }
      // The result code is also the number of its text in the resources.
      EXPECT_EQ(text(4, 0), ZbTest::wstring(resourceStrW(row.result))) << "the last column says why";
   }
}

TEST_F(BatchImport, AnEditDecisionListTakesTheFormatChosenByItsPlaceInTheMenu)
{
   add({ZbTest::writeFile(ZbTest::homeFile("list.edl"), "TITLE: x\n")});
   const Zb::Ptr<ImportFileInfoRep> item = panel_->getItems()[0];
   EXPECT_EQ(text(1, 0), ZbTest::wstring(resourceStrW(10048))) << "a list of picture cuts";
   // The loop below chooses entries up to 2, so the menu needs at least three.
   ASSERT_GE(EDL::getNumFormatsUI(), 3);
   TableWidget* table = panel_->getTable();
   ASSERT_EQ(panel_->getCellFieldType(XY<int>(3, 0)), 1007);
   const Zb::Ptr<iCellEditor> formats = table->getFieldEditor(1007);
   auto* button = dynamic_cast<DropDownMenuButton*>(formats->getWidget(table));
   ASSERT_NE(button, nullptr);
   TableCellContext context;
   context.cell = XY<int>(3, 0);
   context.table = table;
   // In this order each choice differs from the one before it, so an index that is not stored
   // shows.
   for (unsigned short chosen : {2, 0, 1}) {
      formats->initWidgetFromData(context);
      // The menu has one entry for each format, which is what lets the place in it serve as the
      // format index.
      ASSERT_EQ(entriesOf(*button).size(), size_t(EDL::getNumFormatsUI()));
      button->chooseItem(chosen);
      formats->storeData(context);
      EXPECT_EQ(item->getEDLFormatIndex(), int(chosen));
      EXPECT_EQ(text(3, 0), ZbTest::wstring(EDL::getFormatNameUI(chosen)));
   }
}

TEST(ImportOptions, TheButtonsLabelTellsTheItemsMode)
{
   Zb::Ptr<ImportFileInfoRep> item(new ImportFileInfoRep(wide(writePictures("l.y4m"))));
   ImportItems items;
   items.push_back(item);
   Importer::gatherMetadata(items, nullptr);
   item->setTranscodeFileType("mov");
   LightweightString<wchar_t> description;
   {
      // The description is read from the item under its lock. The block ends the hold before the
      // button is made and reads the item itself.
      CriticalSectionScope hold(item->getLock());
      description = item->videoDescription().getDisplayText();
   }
   ASSERT_FALSE(description.empty());
   const struct
   {
      int mode;
      // Mode 2 adds the picture format and the file type in brackets, as in "(..., mov)"; mode 3
      // has no text and gives an empty label.
      LightweightString<wchar_t> label;
   } rows[] = {{0, resourceStrW(11611)},
               {1, resourceStrW(11610)},
               {2, resourceStrW(11621) + L" (" + description + L", mov)"},
               {3, LightweightString<wchar_t>()}};
   DropDownVideoEncodingButton button(nullptr, nullptr);
   for (const auto& row : rows) {
      item->setImportMode(row.mode);
      EXPECT_EQ(ZbTest::wstring(DropDownVideoEncodingButton::getStringForItem(*item)), ZbTest::wstring(row.label)) << row.mode;
      button.setCurrentItem(item, false);
      EXPECT_EQ(ZbTest::wstring(button.getLabel().getString()), ZbTest::wstring(row.label)) << row.mode;
   }
}

TEST(ImportOptions, TheButtonPassesThePanelsChoicesOnAndIsReleasedWhenThePanelCloses)
{
   Zb::Ptr<ImportFileInfoRep> item(new ImportFileInfoRep(wide(writePictures("d.y4m"))));
   ImportItems items;
   items.push_back(item);
   Importer::gatherMetadata(items, nullptr);
   item->setImportMode(0);
   // Notes the text of each message that reaches it and ignores other events. It is declared
   // before the button that gets its address, so it outlives the button.
   class Owner : public EventHandler
   {
   public:
      int handleEvent(Event& event) override
      {
         if (event.type_ == eMessageEvent)
            heard.push_back(event.message_.c_str());
         return 1;
      }
      std::vector<std::string> heard;
   } owner;
   DropDownVideoEncodingButton button(nullptr, &owner);
   button.setCurrentItem(item, false);
   button.press();
   ImageImportOptsPanel* panel = button.getDropDown();
   ASSERT_NE(panel, nullptr);
   EXPECT_EQ(button.getState(), 1);
   button.press();
   EXPECT_EQ(button.getDropDown(), panel) << "a second press keeps the panel";

   sendMsg(panel, panel->getModeCheckbox(1), Checkbox::tickedMsg);
   EXPECT_EQ(item->getImportMode(), 1);
   // One tick gives one message: the panel's own message arrives at the owner through the button.
   EXPECT_EQ(owner.heard, std::vector<std::string>{Checkbox::tickedMsg}) << "the table hears of the choice";
   EXPECT_EQ(button.getLabel().getString(), resourceStrW(11610));

   // Closing the panel releases the button; the next press makes a new panel.
   sendMsg(panel, nullptr, "poot");
   // Lets a put-off closing finish, so that the button has released the panel before it is asked.
   Glib::runPendingCalls();
   EXPECT_EQ(button.getDropDown(), nullptr);
   EXPECT_EQ(button.getState(), 0);
   button.press();
   EXPECT_NE(button.getDropDown(), nullptr);
   // Takes the second panel down while the button and its owner still exist.
   button.removeMenuFromScreen();
   setDefaultImportMode(0);
}

TEST_F(BatchImport, ChooseFilesOpensOneBrowserWhoseChoiceAddsRowsAndIsRemembered)
{
   const std::string sound = writeWav("picked/a.wav");
   // Counts the import browsers among all top-level widgets, so one that the panel has lost track
   // of is found as well.
   const auto browsers = [] {
      int count = 0;
      for (Glob* glob : ZbTest::topLevelWidgets())
         count += dynamic_cast<ImportFileBrowser*>(glob) ? 1 : 0;
      return count;
   };
   sendMsg(panel_, panel_, "ChooseFiles");
   // A handle, because it can tell after the second press whether the first browser still exists.
   const GlobHandle<ImportFileBrowser> browser(panel_->getFileBrowser());
   ASSERT_TRUE(browser.valid());
   sendMsg(panel_, panel_, "ChooseFiles");
   ASSERT_TRUE(browser.valid()) << "the open browser stays";
   EXPECT_EQ(panel_->getFileBrowser(), browser.get()) << "a second press brings the open browser forward";
   EXPECT_EQ(browsers(), 1);

   ASSERT_TRUE(browser->setFolder(wide(ZbTest::homeFile("picked"))));
   // Read back from the browser, whose form of the path may differ from the one given to it; the
   // stored preference is compared with this form.
   const LightweightString<wchar_t> folder = browser->getCurrentPath();
   ASSERT_TRUE(browser->setSelectedFileW(wide(sound)));
   browser->choose();
   Glib::runPendingCalls();
   EXPECT_EQ(browsers(), 0) << "the browser goes once it has told its choice";
   EXPECT_EQ(panel_->getFiles(), BatchImportPanel::Paths{wide(sound)});
   EXPECT_TRUE(panel_->getDiskButton()->isActive()) << "a row to import: the drive may be chosen";
   EXPECT_EQ(ZbTest::wstring(prefs().getPreference("Import Folder", LightweightString<wchar_t>())), ZbTest::wstring(folder));

   // The first browser is gone, so this press makes a new one, which has only the preference to
   // find the folder by.
   sendMsg(panel_, panel_, "ChooseFiles");
   ASSERT_NE(panel_->getFileBrowser(), nullptr);
   EXPECT_EQ(ZbTest::wstring(panel_->getFileBrowser()->getCurrentPath()), ZbTest::wstring(folder)) << "the next browser opens there";
   // The new row is still tagged and goes; with no row left the drive button is off again.
   sendMsg(panel_, panel_, "RemoveFiles");
   EXPECT_FALSE(panel_->getDiskButton()->isActive());
}

TEST(ImportOptions, ThePanelShowsTheTranscodeChoicesOfTheItemItIsPointedAt)
{
   const auto& compressions = TranscodeFormatButtons::compressions();
   const auto& fileTypes = TranscodeFormatButtons::fileTypes();
   // The items take entries 1 and 2 of the compressions and 0 and 1 of the file types, hence these
   // least sizes.
   ASSERT_GE(compressions.size(), 3u);
   ASSERT_GE(fileTypes.size(), 2u);
   ImportItems items;
   for (int i = 0; i < 2; ++i) {
      Zb::Ptr<ImportFileInfoRep> item(new ImportFileInfoRep(wide(writePictures("t" + std::to_string(i) + ".y4m"))));
      items.push_back(item);
   }
   Importer::gatherMetadata(items, nullptr);
   // The two items get different choices, so a panel still showing the other item's is noticed.
   for (unsigned i = 0; i < 2; ++i) {
      items[i]->setImportMode(eImportTranscode);
      items[i]->setCompression(compressions[i + 1].first, configb());
      items[i]->setTranscodeFileType(fileTypes[i]);
   }
   ImageImportOptsPanel panel(ImageImportOptsPanel::InitArgs(nullptr, items[0]));
   // Returns to item 0 at the end: showing item 1 must not have written its choices into the
   // first.
   for (unsigned i : {0u, 1u, 0u}) {
      panel.setCurrentItem(items[i], false);
      EXPECT_EQ(panel.getCompressionFormat().id, compressions[i + 1].first) << i;
      EXPECT_EQ(panel.getFileType(), fileTypes[i]) << i;
      EXPECT_TRUE(panel.getTranscodeButtons()->isActive());
   }
}

TEST_F(BatchImport, TheDriveChosenOnTheDriveButtonTakesTheImportAndStartsTheNextPanel)
{
   const ZbTest::CurrentProjectGuard project;
   ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(ZbTest::homeFile("import-drive"))));
   // The locations and the drive for imports are kept by DiskManager beyond the life of a panel.
   // They are cleared before the test, and the destructor clears them again even when an ASSERT
   // leaves early; it also ends the manual run switched on below.
   struct Forget
   {
      Forget() { DiskManager::clearMediaLocations(); }
      ~Forget()
      {
         DiskManager::setDriveForTask("import", kNoDrive);
         DiskManager::clearMediaLocations();
         UIBackgroundTasksQueue::instance()->setManualRun(false);
      }
   } forget;
   const std::string cards = ZbTest::homeFile("Cards");
   std::filesystem::create_directories(cards);
   ASSERT_TRUE(DiskManager::addMediaLocation(wide(cards)));
   // Replaces the fixture's panel, and with it the drive button, so a button taken from an earlier
   // panel must not be used after a call.
   const auto newPanel = [this] {
      delete panel_;
      panel_ = new BatchImportPanel(BatchImportPanel::InitArgs(UIString(11539), 3));
      return panel_->getDiskButton();
   };
   EXPECT_EQ(newPanel()->getCurrentDrive(), kNoDrive) << "nothing chosen: the project's drive, no location";
   add({writeWav("one.wav")});
   TitledDiskButton* button = panel_->getDiskButton();
   button->getMenu()->chooseItem(1); // after the automatic entry
   ASSERT_EQ(button->getCurrentDrive(), 'A');

   // No import has run yet: the choice on the button alone is enough for the next panel to start
   // on drive A.
   EXPECT_EQ(newPanel()->getCurrentDrive(), 'A') << "a new panel starts on the chosen drive";
   add({writeWav("two.wav")});
   UIBackgroundTasksQueue::instance()->setManualRun(true);
   const Zb::Ptr<ImportTask> task = pressDoIt();
   ASSERT_TRUE(task);
   UIBackgroundTasksQueue::instance()->runQueuedTasks();
   EXPECT_EQ(task->getEditsMade().size(), 1u);
   ASSERT_TRUE(task->getDestination());
   EXPECT_EQ(ZbTest::narrow(task->getDestination()->getPath()), cards) << "the import goes to the chosen location";
}
