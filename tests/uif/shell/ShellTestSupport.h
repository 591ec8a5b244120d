#pragma once

// Helpers for the program's tests: keeping the test program's own standard streams while
// the code under test redirects them, and scripted answers to message boxes.

#include "platform/AppKit/NSAlert.h"
#include "support/Files.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace ShellTest {

// Puts standard output and standard error back where they were when it was made, whatever
// the code under test reopened them on.
class StreamsRestorer
{
public:
   StreamsRestorer() : out_(dup(STDOUT_FILENO)), err_(dup(STDERR_FILENO)) {}
   ~StreamsRestorer()
   {
      std::fflush(stdout);
      std::fflush(stderr);
      dup2(out_, STDOUT_FILENO);
      dup2(err_, STDERR_FILENO);
      close(out_);
      close(err_);
      std::clearerr(stdout);
      std::clearerr(stderr);
   }
   StreamsRestorer(const StreamsRestorer&) = delete;
   StreamsRestorer& operator=(const StreamsRestorer&) = delete;

private:
   int out_;
   int err_;
};

// Sends standard output to a file while it lives, and gives back what was written.
class CapturedStdout
{
public:
   CapturedStdout() : path_(ZbTest::homeFile("captured-stdout.txt"))
   {
      std::fflush(stdout);
      std::freopen(path_.c_str(), "w", stdout);
   }
   std::string text()
   {
      std::fflush(stdout);
      return ZbTest::readFile(path_);
   }

private:
   StreamsRestorer restorer_;
   std::string path_;
};

// Answers every message box by pressing the button with the given title (no button: the
// box is dismissed), and keeps what each box said.
class AlertScript
{
public:
   explicit AlertScript(std::string answer = std::string()) : answer_(std::move(answer))
   {
      NSAlert::setResponder([this](const NSAlert& alert) {
         texts_.push_back(alert.messageText());
         buttons_.push_back(alert.buttons());
         const std::vector<std::string> titles = alert.buttons();
         for (size_t i = 0; i < titles.size(); ++i)
            if (titles[i] == answer_)
               return NSModalResponse(NSAlertFirstButtonReturn + long(i));
         return NSModalResponseAbort;
      });
   }
   ~AlertScript() { NSAlert::setResponder(NSAlert::Responder()); }
   AlertScript(const AlertScript&) = delete;
   AlertScript& operator=(const AlertScript&) = delete;

   const std::vector<std::string>& texts() const { return texts_; }
   const std::vector<std::vector<std::string>>& buttons() const { return buttons_; }
   size_t count() const { return texts_.size(); }

private:
   std::string answer_;
   std::vector<std::string> texts_;
   std::vector<std::vector<std::string>> buttons_;
};

} // namespace ShellTest
