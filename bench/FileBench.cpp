// Copying a 256 MiB file: the file manager's copyFile against running cp on the same file.
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Both benchmarks work on one shared pair of paths, whose source is written when files() is first
// called. Each pass deletes the target with the clock stopped, then copies the source and reports
// an error unless the copy succeeded. Throughput counts the whole file once per pass.
extern char** environ;

namespace {

constexpr size_t kFileSize = size_t(256) << 20;

// One source file in a fresh temporary folder for the whole program; removed at exit.
struct Files
{
   std::string folder, source, target;

   Files()
   {
      const char* tmp = getenv("TMPDIR");
      std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zbfilebench-XXXXXX";
      // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
      if (!mkdtemp(pattern.data()))
         std::abort();
      folder = pattern;
      source = folder + "/source.bin";
      target = folder + "/target.bin";
      std::vector<char> block(size_t(1) << 20);
      const int fd = open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      for (size_t done = 0; fd != -1 && done < kFileSize; done += block.size()) {
         // Marks one byte in every 4096 with the block's number; i is a multiple of 256 and drops
         // out of the char. Block 3 gets 3 at offsets 0, 4096, 8192 and so on.
         for (size_t i = 0; i < block.size(); i += 4096)
            block[i] = char(done / block.size() + i);
         if (write(fd, block.data(), block.size()) != ssize_t(block.size()))
            std::abort();
      }
      close(fd);
   }

   ~Files()
   {
      // rmdir removes only an empty folder, so both files go first.
      unlink(target.c_str());
      unlink(source.c_str());
      rmdir(folder.c_str());
   }
};

Files& files()
{
   static Files f;
   return f;
}

LightweightString<wchar_t> wide(const std::string& path)
{
   return OS()->utils()->fromUTF8(path.c_str(), int(path.size()));
}

// Both sides start from a missing target, so neither pays for freeing the last copy.
void removeTarget(benchmark::State& state)
{
   state.PauseTiming();
   unlink(files().target.c_str());
   state.ResumeTiming();
}

void BM_FileManagerCopyFile(benchmark::State& state)
{
   const LightweightString<wchar_t> from = wide(files().source), to = wide(files().target);
   iFileManager* fileMgr = OS()->fileMgr();
   for (auto _ : state) {
      removeTarget(state);
      if (fileMgr->copyFile(from, to, false, {}) != iFileManager::eCopied)
         state.SkipWithError("copyFile failed");
   }
   state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
BENCHMARK(BM_FileManagerCopyFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_CpCommand(benchmark::State& state)
{
   std::string cp = "cp";
   // argv takes writable char pointers, hence the local string for "cp" and the non-const files().
   char* argv[] = {cp.data(), files().source.data(), files().target.data(), nullptr};
   for (auto _ : state) {
      removeTarget(state);
      pid_t child = 0;
      int status = 0;
      // status is read only after waitpid has returned this child. Waiting also keeps the next
      // pass from deleting the target during a copy.
      if (posix_spawnp(&child, "cp", nullptr, nullptr, argv, environ) != 0 || waitpid(child, &status, 0) != child ||
          !WIFEXITED(status) || WEXITSTATUS(status) != 0)
         state.SkipWithError("cp failed");
   }
   state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
// The copying happens in a child process, whose CPU time the default clock would miss, so wall
// time is used.
BENCHMARK(BM_CpCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
