/*
 * Checks how rooms are chosen, loaded, saved, listed, changed and destroyed, by driving
 * RoomManager and Room against real files in a project made for the running test. The fixture
 * opens the project and registers a window type; a test then writes room files as text, calls the
 * manager, and reads back files, claims, the current room's name and path, or the journal of
 * recorded calls. Current project, current room, claims, viewers and console focus are shared by
 * the whole process, so TearDown resets them, and loops that enter rooms leave the room and drop
 * the claim before the next case.
 */
#include "project/rooms/RoomManager.h"

#include "OS/iFileManager.h"
#include "OS/iHostImage.h"
#include "OS/iImageManager.h"
#include "OS/iRootWindow.h"
#include "OS/iOperatingSystem.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/Vob.h"
#include "outside/editing/iProjectShare.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/Journal.h"

#include "support/Files.h"
#include "support/RootWindow.h"
#include "support/JournalMatchers.h"
#include "support/TestProject.h"
#include "support/Text.h"
#include "support/ToolkitFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ZbTest::narrow;
using ZbTest::wide;

// SetUp registers this type with a factory that makes a plain Glob, so a room file naming it can
// be loaded without any real window class.
const char* const kWindowType = "RoomTestWindow";

// A room file's text: the header's lines, then each window's (type, x, y, width, height).
struct Window
{
   std::string type;
   int x, y, w, h;
};

// Keys come out in the order given and nothing is escaped, so a test can write broken values on
// purpose. With no keys the header is still written as an empty "{" and "}" pair, which the
// malformed window case relies on.
std::string roomText(const std::vector<std::pair<std::string, std::string>>& keys, const std::vector<Window>& windows = {})
{
   std::string text = "{\n";
   for (const auto& [key, value] : keys)
      text += key + "=" + value + "\n";
   text += "}\n";
   for (const Window& w : windows)
      text += "{\nTYPE=" + w.type + "\nX=" + std::to_string(w.x) + "\nY=" + std::to_string(w.y) +
              "\nWIDTH=" + std::to_string(w.w) + "\nHEIGHT=" + std::to_string(w.h) + "\n}\n";
   return text;
}

// Text after the last newline is dropped: "a\nb\n" gives a and b, but "a\nb" gives only a. A file
// compared through this must therefore end its last line, or the comparison fails.
std::vector<std::string> lines(const std::string& text)
{
   std::vector<std::string> out;
   size_t start = 0;
   for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(text.substr(start, end - start));
   return out;
}

// Every test has its own project, current, with a rooms folder, and a registered window
// type that rooms may hold.
class RoomFiles : public ZbTest::ToolkitFixture
{
protected:
   // The base fixture goes first, because the project and the window type are set up on top of it.
   // If the project does not open, the ASSERT leaves SetUp and the test body is skipped, though
   // TearDown still runs.
   void SetUp() override
   {
      ToolkitFixture::SetUp();
      project_ = ZbTest::openTestProject("rooms", testing::UnitTest::GetInstance()->current_test_info()->name());
      ASSERT_FALSE(project_.isNull());
      // File names are appended straight to this path, so it has to end in a separator.
      rooms_ = narrow(getRoomsDir(project_));
      GlobManager::replaceUiComponentType(
         kWindowType, [](GlobCreationInfo* info) { return new Glob(*info); }, false);
      // With dumping off even a forced save writes nothing, so the save tests depend on this.
      GlobManager::setDumpEnable(true);
      me_ = narrow(iProjectShare::instance()->getCurrentUserName());
   }

   void TearDown() override
   {
      // An empty path gives up this user's claim. Holds set up for other users are not touched by
      // that, so they are freed one by one from the recorded list.
      iProjectShare::instance()->claimRoom({});
      for (const std::string& held : heldByOthers_)
         LocalProjectShare::setRoomUser(wide(held), {});
      ProjectSpacesManager::setRoomFileName({});
      ProjectSpacesManager::setRoomName({}, false);
      // The viewers and the focus are dropped before the toolkit goes down, so that nothing global
      // still refers to a Vob made by the test.
      Vob::setRecordMachine({});
      Vob::setSourceMachine({});
      set_console_focus(nullptr);
      ToolkitFixture::TearDown();
      // Moving to the lobby comes last, which keeps the test's project current while the base
      // fixture tears down.
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   }

   std::string writeRoom(const std::string& file, const std::string& text) { return ZbTest::writeFile(rooms_ + file, text); }

   // Use this rather than setRoomUser for another user's hold: it also records the path, and
   // TearDown frees just the recorded ones.
   void holdByOther(const std::string& path, const std::string& user)
   {
      LocalProjectShare::setRoomUser(wide(path), wide(user));
      heldByOthers_.push_back(path);
   }

   static std::string roomFile() { return narrow(ProjectSpacesManager::getRoomFileName()); }

   Cookie project_;
   std::string rooms_;
   std::string me_;
   std::vector<std::string> heldByOthers_;
};

// Follows one new room from its numbering to the exact text of its file. The final match covers
// the whole file, so a key added, dropped or moved in the format has to be changed here too.
TEST_F(RoomFiles, NewRoomOfAnEmptyProjectIsNumberedOneAndWritesItsKeysInOrder)
{
   ASSERT_TRUE(RoomManager::loadRoom({}));
   const std::string path = roomFile();
   // rfind with start position 0 can match at the very beginning or not at all, so a result of 0
   // means "starts with".
   EXPECT_EQ(path.rfind(rooms_ + "R", 0), 0u) << path;
   EXPECT_EQ(fs::path(path).extension(), ".Room");
   EXPECT_EQ(ZbTest::readFile(rooms_ + "Count.txt"), "1\n");
   const std::string name = narrow(resourceStrW(10060)) + " #1";
   EXPECT_EQ(narrow(ProjectSpacesManager::getRoomName()), name);

   // A rename in UTF-8, with a window on the screen.
   GlobCreationInfo info(120, 80);
   info.placement = Glob::BottomLeft(30, 40);
   ASSERT_NE(GlobManager::create(kWindowType, info), nullptr);
   // The name holds a two-byte and a four-byte UTF-8 character, so the trip to wide text and back
   // into the file is tested beyond the simple range.
   ProjectSpacesManager::setRoomName(wide("Schnitt \xc3\x9c \xf0\x9f\x8e\xac"), true);
   ASSERT_TRUE(RoomManager::saveRoom(false));
   // BottomLeft(30, 40) and the size 120 by 80 come back as X=30, Y=40, WIDTH=120 and HEIGHT=80.
   // An unset DECOR is still written, with an empty value.
   EXPECT_THAT(lines(ZbTest::readFile(path)),
               ::testing::ElementsAre("{", "VERSION=1", "NAME=Schnitt \xc3\x9c \xf0\x9f\x8e\xac", "LASTOCCUPANT=" + me_,
                                      "DECOR=", "StereoTarget1=StereoMode0", "StereoTarget2=StereoMode0",
                                      "StereoTarget3=StereoMode0", "StereoTarget4=StereoMode0", "}", "{",
                                      std::string("TYPE=") + kWindowType, "X=30", "Y=40", "WIDTH=120", "HEIGHT=80", "}"));
   EXPECT_EQ(iProjectShare::instance()->getRoomOccupant(wide(path)), wide(me_)) << "the new room is claimed";
}

// The number comes from the first line and the raised value is written back. Leading blanks and a
// plus sign are accepted, the rest of that line is dropped and later lines are kept: "  +41 rooms"
// becomes 42, while "7\nkept\n" becomes "8\nkept\n". A missing file, no digits or a value too
// large restarts at 1. So does 2147483647, the largest 32-bit int, which has no successor to hand
// out.
TEST_F(RoomFiles, CounterFileNumbersNewRooms)
{
   const struct
   {
      const char* before; // null: no counter file
      int number;
      const char* after;
   } cases[] = {
      {nullptr, 1, "1\n"},       {"7\n", 8, "8\n"}, {"7\nkept\n", 8, "8\nkept\n"},        {"  +41 rooms\n", 42, "42\n"},
      {"no digits\n", 1, "1\n"}, {"", 1, "1\n"},    {"99999999999999999999\n", 1, "1\n"}, {"2147483647\n", 1, "1\n"},
   };
   for (const auto& c : cases) {
      // Removing the file first gives the null case its missing counter; removing a file that is
      // not there is no error.
      fs::remove(rooms_ + "Count.txt");
      if (c.before)
         writeRoom("Count.txt", c.before);
      EXPECT_EQ(RoomManager::getNewRoomIndex(project_), c.number) << (c.before ? c.before : "(none)");
      EXPECT_EQ(ZbTest::readFile(rooms_ + "Count.txt"), c.after) << (c.before ? c.before : "(none)");
   }
}

// An empty path lets loadRoom pick. A free room last used by this user comes before free rooms of
// others, whatever the listing order, and if no room qualifies a new one is made.
TEST_F(RoomFiles, RoomIsChosenForThisUser)
{
   // Each room: its file, the user who saved it last, who holds it now ("" nobody, "me"),
   // and its version.
   struct Spec
   {
      const char* file;
      const char* lastOccupant;
      const char* holder;
      const char* version;
   };
   const struct
   {
      const char* label;
      std::vector<Spec> rooms;
      const char* chosen; // null: a new room
   } cases[] = {
      {"this user's room wins wherever it is listed",
       {{"a.Room", "ann", "", "1"}, {"b.Room", "me", "", "1"}, {"c.Room", "bob", "", "1"}},
       "b.Room"},
      {"held by this user is acceptable", {{"a.Room", "me", "me", "1"}}, "a.Room"},
      {"rooms held by others are passed over", {{"a.Room", "me", "ann", "1"}, {"b.Room", "bob", "", "1"}}, "b.Room"},
      {"every room held by others: a new room", {{"a.Room", "ann", "ann", "1"}, {"b.Room", "bob", "bob", "1"}}, nullptr},
      {"rooms of another version are passed over", {{"a.Room", "me", "", "2"}}, nullptr},
   };
   for (const auto& c : cases) {
      // The counter file goes with the folder, and no room file of the previous case can be
      // picked.
      fs::remove_all(rooms_);
      fs::create_directories(rooms_);
      for (const Spec& room : c.rooms) {
         // The table is built before the user name can be written as a literal, so "me" stands for
         // it and is replaced here and in the holder check below.
         const std::string last = std::string(room.lastOccupant) == "me" ? me_ : room.lastOccupant;
         const std::string path =
            writeRoom(room.file, roomText({{"VERSION", room.version}, {"NAME", room.file}, {"LASTOCCUPANT", last}}));
         if (std::string(room.holder) == "me")
            LocalProjectShare::setRoomUser(wide(path), wide(me_));
         else if (*room.holder)
            holdByOther(path, room.holder);
      }
      ASSERT_TRUE(RoomManager::loadRoom({})) << c.label;
      if (c.chosen) {
         EXPECT_EQ(roomFile(), rooms_ + c.chosen) << c.label;
         EXPECT_EQ(narrow(ProjectSpacesManager::getRoomName()), c.chosen) << c.label;
      } else {
         // parent_path of a path ending in a separator just drops that separator, so both sides
         // name the rooms folder itself.
         EXPECT_EQ(fs::path(roomFile()).parent_path(), fs::path(rooms_).parent_path()) << c.label;
         EXPECT_EQ(roomFile().find(rooms_ + "R"), 0u) << c.label << ": a new room";
      }
      // The next case must start with no current room and no claim, since a room held by this user
      // counts as acceptable.
      RoomManager::leaveCurrentRoom(false);
      iProjectShare::instance()->claimRoom({});
   }
}

// Each successful save makes the room clean again, so the next unforced save succeeds only if
// something changed in between. That is why the steps must keep their order.
TEST_F(RoomFiles, SaveWritesOnlyWhenForcedDirtyOrRenamed)
{
   ASSERT_TRUE(RoomManager::loadRoom({}));
   const std::string path = roomFile();
   ASSERT_FALSE(RoomManager::saveRoom(false)) << "nothing changed";

   ProjectSpacesManager::setRoomName(L"Renamed", true);
   EXPECT_TRUE(RoomManager::saveRoom(false));
   EXPECT_THAT(ZbTest::readFile(path), HasSubstr("NAME=Renamed\n"));
   EXPECT_FALSE(RoomManager::saveRoom(false)) << "written: clean again";

   GlobCreationInfo info(50, 50);
   Glob* window = GlobManager::create(kWindowType, info);
   EXPECT_TRUE(RoomManager::saveRoom(false)) << "a window came";
   window->setPos(10, 10);
   EXPECT_TRUE(RoomManager::saveRoom(false)) << "a window moved";
   // Nothing has changed since the save just above, so only the force flag can make this one
   // write.
   EXPECT_TRUE(RoomManager::saveRoom(true)) << "forced";

   GlobManager::setDumpEnable(false);
   EXPECT_FALSE(RoomManager::saveRoom(true)) << "dumping is off";
   GlobManager::setDumpEnable(true);
   // The file is read before the rename in the lobby. Comparing it afterwards shows that the
   // refused save did not touch it, even though it was forced and a new name was waiting.
   const std::string saved = ZbTest::readFile(path);
   EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   ProjectSpacesManager::setRoomName(L"In the lobby", true);
   EXPECT_FALSE(RoomManager::saveRoom(true)) << "never in the lobby";
   EXPECT_EQ(ZbTest::readFile(path), saved);
}

TEST_F(RoomFiles, SavingARoomWritesItsThumbnailBesideIt)
{
   const Zb::Ptr<iRootWindow> root = ZbTest::openRootWindow(800, 600, false);
   ASSERT_TRUE(RoomManager::loadRoom({}));
   const std::string thumbnail = narrow(Room::getThumbnailFile(wide(roomFile())));
   // Whatever thumbnail already exists is removed, so the image loaded below can only come from
   // this save.
   fs::remove(thumbnail);
   ASSERT_TRUE(RoomManager::saveRoom(true));
   const Zb::Ptr<iHostImage> image = OS()->imageManager()->loadImage(wide(thumbnail));
   ASSERT_TRUE(image) << thumbnail;
   // The picture size does not follow the window: 800 by 600 is 4:3, while 480 by 270 is 16:9.
   EXPECT_EQ(image->getSize(), XY<int>(480, 270));
   // The canvas outlives this test's window, so it is detached before root goes out of scope.
   glib_rootcanvas()->setWindow(nullptr);
}

// The names include two that differ only in case, C.Room and c.Room, so the test needs a file
// system that keeps them apart. Version 0, an empty file and another extension are left out of the
// list.
TEST_F(RoomFiles, RoomsListVersionOneByNameThenPathIgnoringCase)
{
   writeRoom("b.Room", roomText({{"VERSION", "1"}, {"NAME", "Same"}}));
   writeRoom("A.Room", roomText({{"VERSION", "1"}, {"NAME", "Same"}}));
   writeRoom("C.Room", roomText({{"VERSION", "1"}, {"NAME", "Same"}}));
   writeRoom("c.Room", roomText({{"VERSION", "1"}, {"NAME", "alpha"}}));
   writeRoom("old.Room", roomText({{"VERSION", "0"}, {"NAME", "Old"}}));
   writeRoom("empty.Room", "");
   writeRoom("other.txt", roomText({{"VERSION", "1"}, {"NAME", "Not a room"}}));
   const LightweightVector<Room> rooms = RoomManager::getRooms(project_);
   std::vector<std::string> listed;
   for (const Room& room : rooms)
      listed.push_back(narrow(room.name) + " " + fs::path(narrow(room.path)).filename().string());
   // Plain byte order would put "Same" before "alpha" and C.Room before b.Room, so this sequence
   // shows that case is ignored both for the name and for the path.
   EXPECT_THAT(listed, ::testing::ElementsAre("alpha c.Room", "Same A.Room", "Same b.Room", "Same C.Room"));
   EXPECT_TRUE(rooms[0].windows.empty()) << "header only";
}

TEST_F(RoomFiles, OnlyEnteringARoomAppliesItsStereoModes)
{
   using Target = eStereoOutputTargets::eStereoOutputTarget;
   const std::string path = writeRoom("s.Room", roomText({{"VERSION", "1"},
                                                          {"NAME", "Stereo"},
                                                          {"StereoTarget1", "StereoMode11"},
                                                          {"StereoTarget2", "StereoMode3"},
                                                          {"StereoTarget3", "nonsense"},
                                                          {"StereoTarget4", ""}}));
   // Output 4 gets mode 2 beforehand. Its value in the file is empty, so finding 2 again after
   // entering shows that an empty value leaves the output as it was.
   Zb::CurrentProject::setStereoscopicPreviewMode(Target(4), eStereoModes::eStereoMode(2), false);
   // Both ways of reading the file without entering the room are used: listing the project, and a
   // temporary Room that is dropped at once.
   RoomManager::getRooms(project_);
   Room(wide(path), false);
   EXPECT_EQ(Zb::CurrentProject::getStereoscopicPreviewMode(Target(2)).mode, eStereoModes::eNoMode) << "reads apply nothing";

   ASSERT_TRUE(RoomManager::loadRoom(wide(path)));
   // StereoMode3 gives mode 3, while both StereoMode11 and the unreadable word end as mode 1.
   const struct
   {
      int target;
      int mode;
   } expected[] = {{1, 1}, {2, 3}, {3, 1}, {4, 2}};
   for (const auto& e : expected)
      EXPECT_EQ(Zb::CurrentProject::getStereoscopicPreviewMode(Target(e.target)).mode, e.mode) << "output " << e.target;
}

// A refusal must leave both the room file and its thumbnail in place, and a deletion must take
// both. The return value, the file and the thumbnail are therefore checked against the same flag.
TEST_F(RoomFiles, DestroyRoomDeletesOnlyFreeRoomFilesOfTheProject)
{
   const std::string outside = ZbTest::writeFile(ZbTest::homeFile("elsewhere/x.Room"), roomText({{"VERSION", "1"}}));
   // The extension matches in any case, so UPPER.ROOM is deleted. The last path begins with the
   // text of the rooms folder but steps out of it through "..", so comparing the beginning of the
   // path alone would wrongly accept it.
   const struct
   {
      std::string path;
      bool heldByOther;
      bool deleted;
   } cases[] = {
      {rooms_ + "free.Room", false, true},
      {rooms_ + "UPPER.ROOM", false, true},
      {rooms_ + "held.Room", true, false},
      {rooms_ + "notes.txt", false, false},
      {outside, false, false},
      {rooms_ + "../" + fs::path(rooms_).parent_path().parent_path().filename().string() + "/Rooms/free2.Room", false, false},
   };
   for (const auto& c : cases) {
      ZbTest::writeFile(c.path, roomText({{"VERSION", "1"}}));
      const std::string thumbnail = narrow(Room::getThumbnailFile(wide(c.path)));
      ZbTest::writeFile(thumbnail, "tga");
      if (c.heldByOther)
         holdByOther(c.path, "ann");
      EXPECT_EQ(RoomManager::destroyRoom(wide(c.path)), c.deleted) << c.path;
      EXPECT_EQ(fs::exists(c.path), !c.deleted) << c.path;
      EXPECT_EQ(fs::exists(thumbnail), !c.deleted) << c.path;
   }
   EXPECT_TRUE(Room::getThumbnailFile(L"").empty());
   // Only the last extension is replaced: a.b.Room becomes a.b.tga, not a.tga.
   EXPECT_EQ(narrow(Room::getThumbnailFile(L"/r/a.b.Room")), "/r/a.b.tga");
}

TEST_F(RoomFiles, FailedWriteKeepsTheOldRoom)
{
   const std::string path = writeRoom("kept.Room", roomText({{"VERSION", "1"}, {"NAME", "Kept"}}));
   ASSERT_TRUE(RoomManager::loadRoom(wide(path)));
   const std::string before = ZbTest::readFile(path);
   // No file may grow past a few bytes: the new room cannot be written whole.
   ProjectSpacesManager::setRoomName(L"Lost", true);
   testing::internal::CaptureStdout();
   testing::internal::CaptureStderr();
   // Starts as true so that the false expected below has to come from saveRoom.
   bool saved = true;
   {
      // The inner block bounds the life of the limit, so collecting the log and reading the files
      // back happen without it.
      const ZbTest::FileSizeLimit tiny(8);
      saved = RoomManager::saveRoom(false);
   }
   const std::string logged = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
   EXPECT_FALSE(saved);
   EXPECT_THAT(logged, HasSubstr("Room::save() : Failed to rename room file"));
   EXPECT_EQ(ZbTest::readFile(path), before) << "the old room stays whole";
   // The folder must hold at least one file, or the loop below would pass without checking
   // anything.
   EXPECT_EQ(fs::directory_iterator(rooms_) == fs::directory_iterator(), false);
   for (const auto& entry : fs::directory_iterator(rooms_))
      EXPECT_THAT(entry.path().filename().string(), ::testing::AnyOf("kept.Room", "Count.txt")) << "no temporary left";
}

// A header that is incomplete or unreadable gives version 0, even if a VERSION line was already
// read. A bad window costs just that window: the header and a good window after it are still used.
TEST_F(RoomFiles, HostileFilesGiveALogLineAndDefaults)
{
   const std::string header = roomText({{"VERSION", "1"}, {"NAME", "Hostile"}});
   // The binary text is given its length of 9 because it begins with a zero byte, at which a plain
   // C string would end. In the malformed window case the block is left open, so the empty header
   // that roomText adds supplies the "}" that closes it, and the good window after that is the one
   // counted. The later version has a window in its file, yet none is read.
   const struct
   {
      const char* label;
      std::string text;
      int version;
      size_t windows;
   } cases[] = {
      {"header cut short", "{\nVERSION=1\nNAME=Cut", 0, 0},
      {"no header", "VERSION=1\n", 0, 0},
      {"binary", std::string("\x00\xff\xfe{\x01\n=\x02\x00", 9), 0, 0},
      {"huge version", roomText({{"VERSION", "99999999999999999999"}}), 0, 0},
      {"a later version", roomText({{"VERSION", "2"}, {"NAME", "Later"}}, {{kWindowType, 1, 2, 3, 4}}), 2, 0},
      {"unknown window type",
       header + roomText({{"TYPE", "NoSuchWindow"}, {"X", "1"}, {"Y", "1"}, {"WIDTH", "5"}, {"HEIGHT", "5"}}), 1, 0},
      {"huge window size",
       header + roomText({{"TYPE", kWindowType}, {"X", "1"}, {"Y", "1"}, {"WIDTH", "99999999999"}, {"HEIGHT", "5"}}), 1, 0},
      {"malformed window, then a good one",
       header + "{\nTYPE=" + kWindowType + "\nbroken line\n" + roomText({}, {{kWindowType, 1, 2, 3, 4}}), 1, 1},
      {"window cut short", header + "{\nTYPE=" + kWindowType + "\nX=1", 1, 0},
   };
   for (const auto& c : cases) {
      const std::string path = writeRoom("h.Room", c.text);
      testing::internal::CaptureStdout();
      const Room room(wide(path), false);
      const std::string logged = testing::internal::GetCapturedStdout();
      EXPECT_EQ(room.version, c.version) << c.label;
      EXPECT_EQ(room.windows.size(), c.windows) << c.label;
      EXPECT_FALSE(logged.empty()) << c.label << ": a log line";
      if (c.version != 1) {
         // Reading the captured text ended the first capture, so a second one is needed to see the
         // message from loadRoom alone.
         testing::internal::CaptureStdout();
         EXPECT_FALSE(RoomManager::loadRoom(wide(path))) << c.label << ": not entered";
         EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("cannot be entered")) << c.label;
         // No case before this one has entered a room, so an empty path shows that the refused
         // load did not set one.
         EXPECT_TRUE(roomFile().empty()) << c.label;
      }
   }
}

// Leaving the room is what writes the window, the record viewer and the focus to its file. They
// are then cleared by hand, so whatever is found after entering again must have come from that
// file.
TEST_F(RoomFiles, WindowsAndViewersComeBackWhenARoomIsEntered)
{
   const EditModifier clip = EditManager::makeNewClip(1, 2, 10.0, Zb::eFrameRate25, {});
   ASSERT_TRUE(clip);
   const Cookie edit = clip.getEdit()->getCookie();
   ASSERT_TRUE(RoomManager::loadRoom({}));
   const std::string path = roomFile();
   const Zb::Ptr<Vob> record(new Vob(clip.getEdit()));
   record->setIdentifier("recorder");
   Vob::setRecordMachine(record);
   set_console_focus(record.get());
   GlobCreationInfo info(200, 100);
   info.placement = Glob::BottomLeft(15, 25);
   GlobManager::create(kWindowType, info);

   RoomManager::leaveCurrentRoom(false);
   EXPECT_TRUE(roomFile().empty());
   EXPECT_EQ(glib_rootcanvas()->lastChild(), nullptr) << "the room's windows went";
   // The three lines are matched as one string, so they must follow one another in this order.
   EXPECT_THAT(ZbTest::readFile(path),
               HasSubstr("RecViewID=recorder\nRecLogID=" + std::string(edit.asString().c_str()) + "\nFocusViewID=recorder\n"));
   Vob::setRecordMachine({});
   set_console_focus(nullptr);

   // Cleared here so that the counts below cover the second entry and nothing before it.
   Journal::clear();
   ASSERT_TRUE(RoomManager::loadRoom(wide(path)));
   // The room's window, among the standard windows every room has.
   Glob* window = walk_all_globs(nullptr);
   while (window && !window->isType(kWindowType))
      window = walk_all_globs(window);
   ASSERT_NE(window, nullptr);
   EXPECT_EQ(std::make_pair(window->xpos(), window->ypos()), std::make_pair(15, 25));
   EXPECT_EQ(std::make_pair(window->width(), window->height()), std::make_pair(200, 100));
   // Placing the loaded windows must not count as a change, or a room just entered would be saved
   // again at the next chance.
   EXPECT_FALSE(GlobManager::anyDirty());
   EXPECT_TRUE(RoomManager::isGlobPresent(kWindowType));
   EXPECT_FALSE(RoomManager::isGlobPresent("NoSuchWindow"));
   EXPECT_EQ(Journal::count("VobManager::createVob"), 1u);
   EXPECT_EQ(Journal::count("VobManager::closeVob"), 1u) << "a record viewer no window shows is closed";
   EXPECT_EQ(Journal::count("createStandardGlobs"), 1u);
   // Compares the two counts with each other, not with a fixed number: entering may begin life
   // support several times, as long as it ends it equally often.
   EXPECT_EQ(Journal::count("SystemWatchdog::endLifeSupport"), Journal::count("SystemWatchdog::beginLifeSupport"));
}

// The record viewer is made before the source viewer in both cases, and the focus is given
// straight after the viewer that had it. With the focus on the source the order is record, source,
// focus; with it on the record viewer it is record, focus, source.
TEST_F(RoomFiles, TheSourceViewerAndTheConsoleFocusComeBackWhenARoomIsEntered)
{
   // Just the cookie text is kept. It serves to reopen the edit in each case and to build the
   // journal line expected for its viewer.
   const std::string sourceEdit = EditManager::makeNewClip(1, 2, 10.0, Zb::eFrameRate25, {}).getEdit()->getCookie().asString().c_str();
   const std::string recordEdit = EditManager::makeNewClip(1, 2, 20.0, Zb::eFrameRate25, {}).getEdit()->getCookie().asString().c_str();
   const std::string makeSource = "VobManager::createVob(" + sourceEdit + ", player)";
   const std::string makeRecord = "VobManager::createVob(" + recordEdit + ", recorder)";
   const struct
   {
      const char* label;
      bool focusOnSource;
      std::vector<std::string> calls;
   } cases[] = {
      {"focus on the source viewer", true, {makeRecord, makeSource, "set_console_focus(view)"}},
      {"focus on the record viewer", false, {makeRecord, "set_console_focus(view)", makeSource}},
   };
   for (const auto& c : cases) {
      // A free room last used by this user is preferred to a new one, so the second case can be
      // given the room of the first, which is why both machines and the focus are set afresh
      // below.
      ASSERT_TRUE(RoomManager::loadRoom({})) << c.label;
      const std::string path = roomFile();
      const Zb::Ptr<Vob> source(new Vob(EditManager::openEdit(Cookie(sourceEdit.c_str()))));
      source->setIdentifier("player");
      const Zb::Ptr<Vob> record(new Vob(EditManager::openEdit(Cookie(recordEdit.c_str()))));
      record->setIdentifier("recorder");
      Vob::setSourceMachine(source);
      Vob::setRecordMachine(record);
      set_console_focus(c.focusOnSource ? source.get() : record.get());
      RoomManager::leaveCurrentRoom(false);
      // With both machines and the focus empty, entering the room has to bring them back from the
      // file.
      Vob::setSourceMachine({});
      Vob::setRecordMachine({});
      set_console_focus(nullptr);

      Journal::clear();
      ASSERT_TRUE(RoomManager::loadRoom(wide(path))) << c.label;
      // Both views are made again, and the one that had the focus takes it.
      EXPECT_THAT(Journal::lines(), ZbTest::CallsInOrder(c.calls)) << c.label;
      RoomManager::leaveCurrentRoom(false);
      iProjectShare::instance()->claimRoom({});
   }
}

TEST_F(RoomFiles, ChangingRoomsWithARoomsFolderThatCannotBeWrittenWarnsAndStays)
{
   const std::string path = writeRoom("here.Room", roomText({{"VERSION", "1"}, {"NAME", "Here"}}));
   ASSERT_TRUE(RoomManager::loadRoom(wide(path)));
   // A file where the rooms folder should be: it can be neither written nor made.
   fs::remove_all(rooms_);
   ZbTest::writeFile(fs::path(rooms_).parent_path().string(), "not a folder");
   Journal::clear();
   EXPECT_FALSE(RoomManager::changeRooms({}));
   EXPECT_EQ(Journal::count("Warn::fileWriteFailure"), 1u);
   EXPECT_EQ(Journal::count("deleteAllGlobs"), 0u) << "the current room is not left";
   EXPECT_EQ(roomFile(), path);
   fs::remove(fs::path(rooms_).parent_path());
}

// The factory of the first listed window tries to enter another room while the outer one is still
// loading. The inner call must fail and the outer load must finish with its own path and name.
TEST_F(RoomFiles, ARoomEnteredWhileAnotherIsEnteredIsRefused)
{
   const std::string other = writeRoom("other.Room", roomText({{"VERSION", "1"}, {"NAME", "Other"}}));
   const std::string path = writeRoom(
      "outer.Room", roomText({{"VERSION", "1"}, {"NAME", "Outer"}}, {{"Reentrant", 0, 0, 10, 10}, {kWindowType, 0, 0, 10, 10}}));
   // These are static so that the lambda can reach them without captures. Both flags start as the
   // opposite of what is expected, so the test also fails if the factory is not run.
   static bool innerResult = true;
   static bool presentWhileLoading = false;
   static std::string otherPath;
   otherPath = other;
   GlobManager::replaceUiComponentType(
      "Reentrant",
      [](GlobCreationInfo* info) {
         innerResult = RoomManager::loadRoomInternal(wide(otherPath));
         // The second window of the outer room is still to be made at this point, so the answer
         // has to come from the room's list and not from the windows on the screen.
         presentWhileLoading = RoomManager::isGlobPresent(kWindowType);
         return new Glob(*info);
      },
      false);
   ASSERT_TRUE(RoomManager::loadRoom(wide(path)));
   EXPECT_FALSE(innerResult);
   EXPECT_TRUE(presentWhileLoading) << "listed in the room being entered, though not made yet";
   EXPECT_EQ(roomFile(), path);
   EXPECT_EQ(narrow(ProjectSpacesManager::getRoomName()), "Outer");
}

// Claiming first means that a refusal costs nothing: the held room gives one warning and the
// current room keeps its windows. Once a claim succeeds, the old room is free, so it can be
// entered again at the end.
TEST_F(RoomFiles, ChangeRoomsClaimsTheNewRoomBeforeLeaving)
{
   const std::string held = writeRoom("held.Room", roomText({{"VERSION", "1"}, {"NAME", "Held"}}));
   const std::string free = writeRoom("free.Room", roomText({{"VERSION", "1"}, {"NAME", "Free"}}));
   holdByOther(held, "ann");
   ASSERT_TRUE(RoomManager::loadRoom(wide(free)));
   Journal::clear();
   EXPECT_FALSE(RoomManager::changeRooms(wide(held)));
   EXPECT_EQ(roomFile(), free) << "refused: the current room stays";
   EXPECT_EQ(Journal::count("Warn::fileWriteFailure"), 1u);
   EXPECT_EQ(Journal::count("deleteAllGlobs"), 0u);

   ASSERT_TRUE(RoomManager::changeRooms({}));
   EXPECT_NE(roomFile(), free);
   EXPECT_TRUE(iProjectShare::instance()->getRoomOccupant(wide(free)).empty()) << "a new claim gives the old room up";
   ASSERT_TRUE(RoomManager::changeRooms(wide(free)));
   EXPECT_EQ(narrow(ProjectSpacesManager::getRoomName()), "Free");
}

} // namespace

// Reads windows whose keys are spelled in different cases, saves them and reads them again. If a
// spelling were not recognised, its value would be lost from the place or size and turn up among
// the window's own settings instead.
TEST_F(RoomFiles, WindowKeysSpelledInAnotherCaseAreTheKeysTheyNameAndSurviveASave)
{
   const std::string header = roomText({{"VERSION", "1"}, {"NAME", "Cases"}});
   const std::vector<std::vector<std::pair<std::string, std::string>>> windows = {
      {{"type", kWindowType}, {"x", "10"}, {"y", "20"}, {"width", "300"}, {"height", "200"}, {"LogID", "E000abc1"}},
      {{"TYPE", kWindowType}, {"X", "10"}, {"Y", "20"}, {"Width", "300"}, {"hEIGHT", "200"}, {"LogID", "E000abc1"}},
      {{"Type", kWindowType}, {"x", "10"}, {"Y", "20"}, {"WIDTH", "300"}, {"Height", "200"}, {"logid", "E000abc1"}},
   };
   for (const auto& window : windows) {
      const std::string text = header + roomText(window);
      SCOPED_TRACE(text);
      const Room room(wide(writeRoom("c.Room", text)), false);
      ASSERT_EQ(room.version, 1);
      ASSERT_EQ(room.windows.size(), 1u);
      const GlobCreationInfo& read = room.windows[0];
      EXPECT_EQ(std::make_pair(read.placement.x, read.placement.y), std::make_pair(10, 20));
      EXPECT_EQ(std::make_pair(read.width, read.height), std::make_pair(300, 200));
      // Six keys go in; the type, the place and the size are taken out, which leaves LogID alone.
      // This is an ASSERT because the next line reads entry 0.
      ASSERT_EQ(read.config.size(), 1) << "the place and size are no window setting";
      EXPECT_EQ(std::string(read.config.valueAt(0).c_str()), "E000abc1");

      // A copy is saved, so read still refers to the values from the first file when the two are
      // compared.
      Room again = room;
      const std::string saved = rooms_ + "again.Room";
      ASSERT_TRUE(again.save(wide(saved)));
      const Room reread(wide(saved), false);
      ASSERT_EQ(reread.windows.size(), 1u);
      const GlobCreationInfo& back = reread.windows[0];
      EXPECT_EQ(std::make_pair(back.placement.x, back.placement.y), std::make_pair(10, 20));
      EXPECT_EQ(std::make_pair(back.width, back.height), std::make_pair(300, 200));
      ASSERT_EQ(back.config.size(), read.config.size()) << ZbTest::readFile(saved);
      // The key is compared with the one first read, not with a fixed spelling, since the third
      // window writes it as logid.
      EXPECT_EQ(back.config.keyAt(0), read.config.keyAt(0));
      EXPECT_EQ(back.config.valueAt(0), read.config.valueAt(0));
   }
}
