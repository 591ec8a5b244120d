// Every file the program writes crash-safe survives a kill at any moment of its save: a
// child process saves the file over and over and is killed (SIGKILL) at random moments; after
// each kill the file holds the last generation saved or the one being saved, whole. 200 kills
// per file (25 in the sanitizer build); ZB_KILL_COUNT sets another number.

#include "OS/iImageManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "SavedGenerations.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/ProjectList.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/utility/Cookie.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string contents(const std::string& path)
{
   std::ifstream in(path, std::ios::binary);
   std::ostringstream text;
   text << in.rdbuf();
   return text.str();
}

// The saving child, its standard output a pipe to the test.
class SaveLoop
{
public:
   SaveLoop(const std::string& kind, uint32_t first, bool once)
   {
      int out[2];
      if (pipe(out) != 0)
         return;
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
      posix_spawn_file_actions_addclose(&actions, out[0]);
      posix_spawn_file_actions_addclose(&actions, out[1]);
      std::string program = SAVE_LOOP, kindArgument = kind, firstArgument = std::to_string(first), onceArgument = "once";
      std::vector<char*> argv = {program.data(), kindArgument.data(), firstArgument.data(), once ? onceArgument.data() : nullptr,
                                 nullptr};
      if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
         pid_ = -1;
      posix_spawn_file_actions_destroy(&actions);
      close(out[1]);
      output_ = out[0];
   }

   ~SaveLoop()
   {
      kill();
      if (output_ >= 0)
         close(output_);
   }

   // The next line the child says; none once it has ended, or after `bound` without one.
   std::optional<std::string> line(std::chrono::milliseconds bound = 60s)
   {
      const auto deadline = std::chrono::steady_clock::now() + bound;
      for (;;) {
         const size_t end = said_.find('\n');
         if (end != std::string::npos) {
            std::string text = said_.substr(0, end);
            said_.erase(0, end + 1);
            return text;
         }
         const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
         pollfd ready{output_, POLLIN, 0};
         if (left.count() <= 0 || poll(&ready, 1, int(left.count())) <= 0)
            return std::nullopt;
         char buffer[4096];
         const ssize_t got = read(output_, buffer, sizeof buffer);
         if (got <= 0)
            return std::nullopt;
         said_.append(buffer, size_t(got));
      }
   }

   void kill()
   {
      if (pid_ <= 0)
         return;
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
   }

   // The exit status after the child has ended by itself.
   int wait()
   {
      int status = -1;
      waitpid(pid_, &status, 0);
      pid_ = -1;
      return status;
   }

private:
   pid_t pid_ = -1;
   int output_ = -1;
   std::string said_;
};

// The generation a saved file holds, or a description of what is wrong with it.
struct Found
{
   int64_t generation = -1;
   std::string problem;
};

class KillDuringSave : public testing::TestWithParam<const char*>
{
protected:
   // `saved`: the last generation saved whole; pictures are told by comparing with it and
   // the next.
   Found inspect(const std::string& path, int64_t saved)
   {
      std::error_code error;
      if (!fs::exists(path, error))
         return {-1, "missing"};
      const std::string bytes = contents(path);
      if (bytes.empty())
         return {-1, "empty"};
      const std::string kind = GetParam();
      int64_t k = -1;
      if (kind == "settings") {
         const std::string head = "[Configuration]\nstate=", tail = "\n\n";
         if (bytes.size() > head.size() + tail.size() && bytes.compare(0, head.size(), head) == 0 &&
             bytes.compare(bytes.size() - tail.size(), tail.size(), tail) == 0)
            k = ZbKillTest::generationOf(bytes.substr(head.size(), bytes.size() - head.size() - tail.size()));
      } else if (kind == "preferences") {
         const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
         if (document.is_object() && document.size() == 1 && document.contains("state") && document["state"].is_string())
            k = ZbKillTest::generationOf(document["state"].get<std::string>());
      } else if (kind == "locations") {
         const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
         const nlohmann::json* list = document.is_object() && document.contains("locations") ? &document["locations"] : nullptr;
         if (list && list->is_array() && list->size() == 1 && (*list)[0].is_object() && (*list)[0].contains("name") &&
             (*list)[0]["name"].is_string())
            k = ZbKillTest::generationOf((*list)[0]["name"].get<std::string>());
      } else if (kind == "tutorial") {
         const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
         if (document.is_object() && document.contains("name") && document["name"].is_string() &&
             document.contains("components"))
            k = ZbKillTest::generationOf(document["name"].get<std::string>());
      } else if (kind == "password") {
         k = ZbKillTest::generationOf(bytes);
      } else if (kind == "versions") {
         const std::string head = "1:1=";
         if (bytes.size() > head.size() + 1 && bytes.compare(0, head.size(), head) == 0 && bytes.back() == '\n')
            k = ZbKillTest::generationOf(bytes.substr(head.size(), bytes.size() - head.size() - 1));
      } else if (kind == "room") {
         const std::string head = "{\nVERSION=1\nNAME=";
         const size_t end = bytes.find('\n', head.size());
         if (bytes.compare(0, head.size(), head) == 0 && end != std::string::npos && bytes.size() > 2 &&
             bytes.compare(bytes.size() - 2, 2, "}\n") == 0)
            k = ZbKillTest::generationOf(bytes.substr(head.size(), end - head.size()));
      } else if (kind == "layoutstate") {
         const std::string head = "{\nstate=", tail = "\n}\n";
         if (bytes.size() > head.size() + tail.size() && bytes.compare(0, head.size(), head) == 0 &&
             bytes.compare(bytes.size() - tail.size(), tail.size(), tail) == 0)
            k = ZbKillTest::generationOf(bytes.substr(head.size(), bytes.size() - head.size() - tail.size()));
      } else if (kind == "layoutpage") {
         const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
         const std::string prefix = "String=";
         if (document.is_object() && document.contains("Components") && document["Components"].contains("StateComponent") &&
             document["Components"]["StateComponent"].contains("state") &&
             document["Components"]["StateComponent"]["state"].is_string()) {
            const std::string text = document["Components"]["StateComponent"]["state"].get<std::string>();
            if (text.compare(0, prefix.size(), prefix) == 0)
               k = ZbKillTest::generationOf(text.substr(prefix.size()));
         }
      } else if (kind == "picture") {
         for (const int64_t candidate : {saved, saved + 1})
            if (candidate >= 0 && bytes == pictureBytes(uint32_t(candidate)))
               k = candidate;
      }
      if (k < 0)
         return {-1, "not a whole generation (" + std::to_string(bytes.size()) + " bytes)"};
      return {k, ""};
   }

   // The bytes of picture k as the image manager writes it.
   const std::string& pictureBytes(uint32_t k)
   {
      auto known = pictures_.find(k);
      if (known != pictures_.end())
         return known->second;
      const std::string reference = fs::temp_directory_path() / ("reference-" + std::to_string(getpid()) + ".png");
      OS()->imageManager()->saveImage(ZbKillTest::picture(k), OS()->utils()->fromUTF8(reference.c_str(), -1), 100);
      std::string bytes = contents(reference);
      fs::remove(reference);
      if (pictures_.size() > 8)
         pictures_.clear();
      return pictures_[k] = bytes;
   }

   std::map<uint32_t, std::string> pictures_;
};

// Kill moments from a fixed seed: the same on every run, as far as the timing allows.
class Killer
{
public:
   // Kills fall up to `most` microseconds after the program has said its path.
   explicit Killer(unsigned seed = 17, int most = 20000) : random_(seed), delay_(0, most) {}

   // Starts the program at generation `first` and, once it has said `path`, kills it at a
   // random moment; gives the last generation it said it had saved (first - 1 for none),
   // counted in `saved`, or none when it did not start.
   std::optional<int64_t> run(const char* kind, int64_t first, const std::string& path, unsigned& saved)
   {
      SaveLoop loop(kind, uint32_t(first), false);
      if (loop.line() != path)
         return std::nullopt;
      // Not a wait for something: the moment of the kill, anywhere in the saves under way.
      std::this_thread::sleep_for(std::chrono::microseconds(delay_(random_)));
      loop.kill();
      int64_t last = first - 1;
      while (const std::optional<std::string> said = loop.line(1s)) {
         last = std::stoll(*said);
         ++saved;
      }
      return last;
   }

private:
   std::mt19937 random_;
   std::uniform_int_distribution<int> delay_;
};

unsigned killCount()
{
   const char* text = std::getenv("ZB_KILL_COUNT");
   return text ? unsigned(std::strtoul(text, nullptr, 10)) : unsigned(KILL_COUNT);
}

// The project kinds' kills run in rows, one test case each, so that no case runs long; each
// row kills at moments of its own and numbers its projects apart from the others'.
constexpr unsigned kRows = 4;

struct Row
{
   const char* kind;
   unsigned row;
   // Whether what a killed run leaves bears the number of a running process (this one), as
   // it does where numbers are reused: in a pid namespace the program is always the first.
   bool reused = false;
   unsigned kills() const { return (killCount() + kRows - 1) / kRows; }
   // The first generation (project number) of the row: each kind and row numbers its
   // projects apart, since a whole run of the program shares one project space.
   int64_t first() const
   {
      const std::string name = kind;
      const int64_t kindBase = name == "create" ? 0 : name == "delete" ? 10000000 : name == "restore" ? 20000000 : 30000000;
      return 1 + kindBase + int64_t(row) * 1000000 + (reused ? 500000 : 0);
   }
};

void PrintTo(const Row& r, std::ostream* out)
{
   *out << r.kind << " " << r.row + 1 << "/" << kRows << (r.reused ? " under a running process's number" : "");
}

std::string rowName(const testing::TestParamInfo<Row>& info)
{
   return std::string(info.param.kind) + "_" + std::to_string(info.param.row + 1) + "of" + std::to_string(kRows) +
          (info.param.reused ? "_ReusedNumber" : "");
}

std::vector<Row> rowsOf(const char* kind, bool reused = false)
{
   std::vector<Row> rows;
   for (unsigned row = 0; row < kRows; ++row)
      rows.push_back(Row{kind, row, reused});
   return rows;
}

// Gives what a killed run left in the space ".<name>.<what>-<process>-<n>" this process's
// number in place of the killed one's, as a later run of the same number finds it.
void bearOwnNumber(const std::string& space)
{
   const std::string own = std::to_string(getpid());
   for (const fs::directory_entry& entry : fs::directory_iterator(space)) {
      const std::string name = entry.path().filename().string();
      const size_t last = name.rfind('-');
      const size_t before = last == std::string::npos || last == 0 ? std::string::npos : name.rfind('-', last - 1);
      if (name[0] != '.' || before == std::string::npos)
         continue;
      const std::string renamed = name.substr(0, before + 1) + own + name.substr(last);
      if (renamed != name)
         fs::rename(entry.path(), fs::path(space) / renamed);
   }
}

} // namespace

TEST_P(KillDuringSave, TheFileIsAlwaysTheLastGenerationSavedOrTheNextWhole)
{
   // Generation 0, saved to the end, is where the kills begin.
   SaveLoop seed(GetParam(), 0, true);
   const std::optional<std::string> path = seed.line();
   ASSERT_TRUE(path) << "the saving program did not start";
   ASSERT_EQ(seed.line(), "0");
   ASSERT_EQ(seed.wait(), 0);
   const Found first = inspect(*path, 0);
   ASSERT_EQ(first.generation, 0) << first.problem;
   int64_t last = 0;

   Killer killer;
   unsigned saves = 0;
   const unsigned kills = killCount();
   for (unsigned i = 0; i < kills; ++i) {
      const std::optional<int64_t> said = killer.run(GetParam(), last + 1, *path, saves);
      ASSERT_TRUE(said) << "kill " << i << ": the saving program did not start";
      const int64_t saved = *said;
      const Found found = inspect(*path, saved);
      ASSERT_TRUE(found.generation == saved || found.generation == saved + 1)
         << "kill " << i << ": the file is "
         << (found.problem.empty() ? "generation " + std::to_string(found.generation) : found.problem) << "; generation " << saved
         << " was the last saved";
      last = found.generation;
   }

   // One more save, to the end: it removes the temporaries the killed saves left.
   SaveLoop final(GetParam(), uint32_t(last + 1), true);
   ASSERT_EQ(final.line(), *path);
   ASSERT_EQ(final.line(), std::to_string(last + 1));
   ASSERT_EQ(final.wait(), 0);
   size_t temporaries = 0;
   const fs::path file(*path);
   for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path())) {
      const std::string name = entry.path().filename().string();
      temporaries += name != file.filename().string() && name.rfind(file.filename().string(), 0) == 0;
   }
   std::printf("%s: %u kills, %u whole saves between them\n", GetParam(), kills, saves);
   EXPECT_EQ(temporaries, 0u) << "temporary files left beside " << *path << " after a whole save";
}

namespace {

// The entries of the space that are no project: what interrupted runs left.
std::vector<std::string> leftovers(const std::string& space)
{
   std::vector<std::string> found;
   for (const fs::directory_entry& entry : fs::directory_iterator(space))
      if (Cookie(LightweightString<char>(entry.path().filename().c_str())).isNull())
         found.push_back(entry.path().filename().string());
   return found;
}

// The files under a space's projects that a save left: temporaries of saves cut short.
size_t temporariesIn(const std::string& space)
{
   size_t found = 0;
   for (const fs::directory_entry& entry : fs::recursive_directory_iterator(space))
      found += entry.path().filename().string().find("tmp-") != std::string::npos;
   return found;
}

// What a kill left of project k: whole (its summary and both custom metadata files, and
// listed), absent (no folder in any spelling of its cookie, and not listed), or neither.
enum class Project
{
   eWhole,
   eAbsent,
   eBroken
};

class KillDuringProjectChange : public testing::TestWithParam<Row>
{
protected:
   Project inspect(const std::string& space, uint32_t k) const
   {
      const Cookie cookie('U', ZbKillTest::projectNumber(k));
      const ProjectList list(OS()->utils()->fromUTF8(space.c_str(), -1), ProjectList::eCookieOrder, 0);
      bool listed = false;
      for (const Zb::ProjectSummary& summary : list.getProjects())
         listed = listed || summary.cookie_ == cookie;
      std::vector<fs::path> folders;
      for (const fs::directory_entry& entry : fs::directory_iterator(space))
         if (Cookie(LightweightString<char>(entry.path().filename().c_str())) == cookie)
            folders.push_back(entry.path());
      if (!listed && folders.empty())
         return Project::eAbsent;
      if (!listed || folders.size() != 1)
         return Project::eBroken;
      for (const char* file : {"Summary.json", "CustomAssetMetadata.json", "CustomMarkerMetadata.json"})
         if (!fs::is_regular_file(folders[0] / file))
            return Project::eBroken;
      return Project::eWhole;
   }
};

const char* describe(Project state)
{
   return state == Project::eWhole ? "whole" : state == Project::eAbsent ? "absent" : "neither whole nor absent";
}

} // namespace

TEST_P(KillDuringProjectChange, TheProjectIsWholeOrAbsentAndTheNextStartLeavesNothingBehind)
{
   const char* kind = GetParam().kind;
   const bool creating = std::string(kind) == "create";
   // The generations run before the first: made, or deleted, whole.
   const int64_t first = GetParam().first();
   int64_t last = 0;
   std::optional<std::string> space;
   {
      SaveLoop seed(kind, uint32_t(first), true);
      space = seed.line();
      ASSERT_TRUE(space) << "the program did not start";
      ASSERT_EQ(seed.line(), std::to_string(first));
      ASSERT_EQ(seed.wait(), 0);
      last = first;
   }

   Killer killer(17 + GetParam().row);
   unsigned whole = 0, absent = 0, leaving = 0, changes = 0;
   const unsigned kills = GetParam().kills();
   for (unsigned i = 0; i < kills; ++i) {
      const std::optional<int64_t> said = killer.run(kind, last + 1, *space, changes);
      ASSERT_TRUE(said) << "kill " << i << ": the program did not start";
      const int64_t done = *said;
      if (GetParam().reused)
         bearOwnNumber(*space);
      for (int64_t k = last + 1; k <= done; ++k)
         ASSERT_EQ(inspect(*space, uint32_t(k)), creating ? Project::eWhole : Project::eAbsent)
            << "kill " << i << ": project " << k << ", whose " << kind << " had ended";
      const Project cut = inspect(*space, uint32_t(done + 1));
      ASSERT_NE(cut, Project::eBroken) << "kill " << i << ": project " << done + 1 << " is " << describe(cut);
      ++(cut == Project::eWhole ? whole : absent);
      leaving += !leftovers(*space).empty();
      last = (cut == Project::eWhole) == creating ? done + 1 : done;
      if (creating) {
         // The projects checked go, so that each check lists a small space.
         for (int64_t k = first; k <= last; ++k)
            fs::remove_all(*space + Cookie('U', ZbKillTest::projectNumber(uint32_t(k))).asString().c_str());
      }
   }

   // The next start removes what the killed runs left.
   SaveLoop next(kind, uint32_t(last + 1), true);
   ASSERT_EQ(next.line(), *space);
   ASSERT_EQ(next.line(), std::to_string(last + 1));
   ASSERT_EQ(next.wait(), 0);
   const std::vector<std::string> left = leftovers(*space);
   const size_t temporaries = temporariesIn(*space);
   std::printf("%s: %u kills, %u whole changes between them; after a kill %u whole, %u absent, %u left something for the "
               "next start, %zu after it\n",
               kind, kills, changes, whole, absent, leaving, left.size() + temporaries);
   EXPECT_TRUE(left.empty()) << "left after the next start: " << left.front();
   EXPECT_EQ(temporaries, 0u) << "temporary files inside projects";
}

namespace {

// What a kill and the next start's clean-up left of project k of the restore kind: the
// archive's files laid over the project's own (whole), the project's own files as they were
// (untouched), or anything else. The files its creation wrote stay in any case.
enum class Restore
{
   eWhole,
   eUntouched,
   eMixed
};

Restore inspectRestore(const std::string& space, uint32_t k, std::string& problem)
{
   static const std::map<std::string, std::string> archive = ZbKillTest::archiveFiles();
   const fs::path folder = fs::path(space) / Cookie('U', ZbKillTest::projectNumber(k)).asString().c_str();
   std::map<std::string, std::string> found;
   std::error_code error;
   for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
      if (entry->is_regular_file())
         found[entry->path().lexically_relative(folder).string()] = contents(entry->path().string());
   for (const char* made : {"Summary.json", "CustomAssetMetadata.json", "CustomMarkerMetadata.json"})
      if (found.erase(made) == 0) {
         problem = std::string(made) + " is missing";
         return Restore::eMixed;
      }
   const std::map<std::string, std::string> untouched = ZbKillTest::originalFiles(k);
   std::map<std::string, std::string> whole = untouched;
   for (const auto& [path, bytes] : archive)
      whole[path] = bytes;
   if (found == whole)
      return Restore::eWhole;
   if (found == untouched)
      return Restore::eUntouched;
   problem.clear();
   for (const auto& [path, bytes] : whole) {
      const auto at = found.find(path);
      const auto own = untouched.find(path);
      problem += "\n  " + path + ": " +
                 (at == found.end()                                     ? "missing"
                  : at->second == bytes && archive.count(path)          ? "the archive's"
                  : own != untouched.end() && at->second == own->second ? "its own"
                                                                        : std::to_string(at->second.size()) + " other bytes");
   }
   for (const auto& [path, bytes] : found)
      if (!whole.count(path))
         problem += "\n  " + path + ": neither the archive's nor its own";
   return Restore::eMixed;
}

} // namespace

class KillDuringProjectRestore : public testing::TestWithParam<Row>
{
};

TEST_P(KillDuringProjectRestore, TheProjectIsTheArchiveOverItsOwnFilesOrAsItWasAndTheNextStartLeavesNothingBehind)
{
   const int64_t first = GetParam().first();
   int64_t last = 0;
   std::optional<std::string> space;
   {
      SaveLoop seed("restore", uint32_t(first), true);
      space = seed.line();
      ASSERT_TRUE(space) << "the program did not start";
      ASSERT_EQ(seed.line(), std::to_string(first));
      ASSERT_EQ(seed.wait(), 0);
      last = first;
   }
   std::string problem;
   ASSERT_EQ(inspectRestore(*space, uint32_t(first), problem), Restore::eWhole) << problem;

   Killer killer(17 + GetParam().row);
   unsigned whole = 0, untouched = 0, leaving = 0, finishing = 0, restores = 0;
   const unsigned kills = GetParam().kills();
   for (unsigned i = 0; i < kills; ++i) {
      const std::optional<int64_t> said = killer.run("restore", last + 1, *space, restores);
      ASSERT_TRUE(said) << "kill " << i << ": the program did not start";
      const int64_t done = *said;
      if (GetParam().reused)
         bearOwnNumber(*space);
      const std::vector<std::string> left = leftovers(*space);
      leaving += !left.empty();
      for (const std::string& name : left)
         finishing += name.find(".restored-") != std::string::npos;
      // What the next start does first.
      ProjectSpacesManager::removeUnfinishedProjects(OS()->utils()->fromUTF8(space->c_str(), -1));
      for (int64_t k = last + 1; k <= done; ++k)
         ASSERT_EQ(inspectRestore(*space, uint32_t(k), problem), Restore::eWhole)
            << "kill " << i << ": project " << k << ", whose restore had ended:" << problem;
      const Restore cut = inspectRestore(*space, uint32_t(done + 1), problem);
      ASSERT_NE(cut, Restore::eMixed) << "kill " << i << ": project " << done + 1
                                      << " is neither restored whole nor as it was:" << problem;
      ++(cut == Restore::eWhole ? whole : untouched);
      const int64_t checked = last;
      last = cut == Restore::eWhole ? done + 1 : done;
      // The projects checked go, so that the space stays small.
      for (int64_t k = checked + 1; k <= last; ++k)
         fs::remove_all(*space + Cookie('U', ZbKillTest::projectNumber(uint32_t(k))).asString().c_str());
   }

   SaveLoop next("restore", uint32_t(last + 1), true);
   ASSERT_EQ(next.line(), *space);
   ASSERT_EQ(next.line(), std::to_string(last + 1));
   ASSERT_EQ(next.wait(), 0);
   EXPECT_EQ(inspectRestore(*space, uint32_t(last + 1), problem), Restore::eWhole) << problem;
   const std::vector<std::string> left = leftovers(*space);
   const size_t temporaries = temporariesIn(*space);
   std::printf("restore: %u kills, %u whole restores between them; after a kill and the clean-up %u whole, %u untouched; "
               "%u left something for the next start (%u a restore to finish), %zu after it\n",
               kills, restores, whole, untouched, leaving, finishing, left.size() + temporaries);
   EXPECT_TRUE(left.empty()) << "left after the next start: " << left.front();
   EXPECT_EQ(temporaries, 0u) << "temporary files inside projects";
}

namespace {

// The generation whose files the folder holds, saved or the next: every file of it there and
// whole, and nothing else but temporaries (told apart at the end); -1, with what is wrong,
// otherwise.
int64_t unpackedGeneration(const std::string& folder, int64_t saved, std::string& problem)
{
   std::map<std::string, std::string> found;
   std::error_code error;
   for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
      if (entry->is_regular_file() && entry->path().filename().string().find("tmp-") == std::string::npos)
         found[entry->path().lexically_relative(folder).string()] = contents(entry->path().string());
   for (const int64_t k : {saved, saved + 1})
      if (found == ZbKillTest::unpackFiles(uint32_t(k)))
         return k;
   problem.clear();
   for (const auto& [path, bytes] : found) {
      const std::map<std::string, std::string> own = ZbKillTest::unpackFiles(uint32_t(std::atoll(bytes.c_str())));
      const auto whole = own.find(path);
      problem += "\n  " + path + ": " + (whole != own.end() && whole->second == bytes ? "whole, of generation " : "torn, of ") +
                 bytes.substr(0, bytes.find(':'));
   }
   for (const auto& [path, bytes] : ZbKillTest::unpackFiles(uint32_t(saved)))
      if (!found.count(path))
         problem += "\n  " + path + ": missing";
   return -1;
}

// As bearOwnNumber, for everything under folder.
void bearOwnNumberUnder(const std::string& folder)
{
   std::error_code error;
   std::vector<fs::path> folders = {folder};
   for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
      if (entry->is_directory())
         folders.push_back(entry->path());
   // Deepest first, so that a folder renamed does not move what is still to be renamed.
   for (auto at = folders.rbegin(); at != folders.rend(); ++at)
      bearOwnNumber(at->string());
}

// What an unpack left in the imports besides the folder it unpacks into, and in that folder
// besides its files.
std::vector<std::string> unpackLeftovers(const std::string& imported)
{
   std::vector<std::string> found;
   std::error_code error;
   for (fs::recursive_directory_iterator entry(imported, error), end; !error && entry != end; entry.increment(error)) {
      const std::string name = entry->path().lexically_relative(imported).string();
      if (name != "footage" && (name.rfind("footage/", 0) != 0 || name.find("tmp-") != std::string::npos))
         found.push_back(name);
   }
   return found;
}

} // namespace

class KillDuringUnpack : public testing::TestWithParam<Row>
{
};

// An unpack that replaces the files of an earlier one, killed at any moment: once the project
// is entered again, its import holds the earlier files or the new ones, each whole, never some
// of each, and nothing of the unpack stays beside them, whatever process numbers it bore.
TEST_P(KillDuringUnpack, TheImportHoldsOneUnpackWholeAndTheNextStartLeavesNothingBehind)
{
   const int64_t first = GetParam().first();
   std::optional<std::string> project;
   {
      SaveLoop seed("unpack", uint32_t(first), true);
      project = seed.line();
      ASSERT_TRUE(project) << "the program did not start";
      ASSERT_EQ(seed.line(), std::to_string(first));
      ASSERT_EQ(seed.wait(), 0);
   }
   const std::string imported = *project + "Imported", folder = imported + "/footage";
   std::string problem;
   int64_t last = unpackedGeneration(folder, first, problem);
   ASSERT_EQ(last, first) << problem;

   // An unpack of many files takes longer than a save: kills fall across a whole one.
   Killer killer(31 + GetParam().row, 200000);
   unsigned whole = 0, untouched = 0, leaving = 0, unpacks = 0;
   const unsigned kills = GetParam().kills();
   for (unsigned i = 0; i < kills; ++i) {
      const std::optional<int64_t> said = killer.run("unpack", last + 1, *project, unpacks);
      ASSERT_TRUE(said) << "kill " << i << ": the program did not start";
      const int64_t done = *said;
      if (GetParam().reused)
         bearOwnNumberUnder(imported);
      leaving += !unpackLeftovers(imported).empty();
      // What the next start does on entering the project.
      ASSERT_TRUE(Zb::CurrentProject::setFolder(OS()->utils()->fromUTF8(project->c_str(), -1)));
      const int64_t found = unpackedGeneration(folder, done, problem);
      ASSERT_GE(found, 0) << "kill " << i << ": the import is neither unpack " << done << " nor " << done + 1 << ":" << problem;
      ++(found == done + 1 ? whole : untouched);
      last = found;
   }

   SaveLoop next("unpack", uint32_t(last + 1), true);
   ASSERT_EQ(next.line(), *project);
   ASSERT_EQ(next.line(), std::to_string(last + 1));
   ASSERT_EQ(next.wait(), 0);
   EXPECT_EQ(unpackedGeneration(folder, last + 1, problem), last + 1) << problem;
   const std::vector<std::string> left = unpackLeftovers(imported);
   std::printf("unpack: %u kills, %u whole unpacks between them; after a kill and the next entry %u whole, %u untouched; "
               "%u left something for the next entry, %zu after it\n",
               kills, unpacks, whole, untouched, leaving, left.size());
   EXPECT_TRUE(left.empty()) << "left after the next start: " << left.front();
}

INSTANTIATE_TEST_SUITE_P(Unpack, KillDuringUnpack, testing::ValuesIn(rowsOf("unpack")), rowName);
INSTANTIATE_TEST_SUITE_P(UnpackUnderReusedNumber, KillDuringUnpack, testing::ValuesIn(rowsOf("unpack", true)), rowName);

INSTANTIATE_TEST_SUITE_P(Create, KillDuringProjectChange, testing::ValuesIn(rowsOf("create")), rowName);
INSTANTIATE_TEST_SUITE_P(Delete, KillDuringProjectChange, testing::ValuesIn(rowsOf("delete")), rowName);
INSTANTIATE_TEST_SUITE_P(Restore, KillDuringProjectRestore, testing::ValuesIn(rowsOf("restore")), rowName);
INSTANTIATE_TEST_SUITE_P(CreateUnderReusedNumber, KillDuringProjectChange, testing::ValuesIn(rowsOf("create", true)), rowName);
INSTANTIATE_TEST_SUITE_P(RestoreUnderReusedNumber, KillDuringProjectRestore, testing::ValuesIn(rowsOf("restore", true)), rowName);

INSTANTIATE_TEST_SUITE_P(CrashSafeFiles, KillDuringSave,
                         testing::Values("settings", "preferences", "password", "picture", "locations", "room", "layoutstate",
                                         "layoutpage", "tutorial", "versions"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
