#pragma once

// A matcher for the journal of the stand-in libraries (outside/utility/Journal.h): certain
// calls happen in a given order, whatever else happens between them.
//
//    EXPECT_THAT(Journal::lines(), ZbTest::CallsInOrder({"herc_init", "mark(199)", "herc_shutdown"}));
//
// An expected call with its arguments ("mark(199)") is that journal line exactly; one without
// ("herc_init") is that call with any arguments. Each expected call is looked for after the
// one before it; the failure message names each call that is missing or comes too early.

#include <gmock/gmock.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ZbTest {

namespace JournalDetail {

// Whether a journal line is the expected call.
inline bool isCall(const std::string& line, const std::string& expected)
{
   if (line == expected)
      return true;
   return expected.find('(') == std::string::npos && line.size() > expected.size() &&
          line.compare(0, expected.size(), expected) == 0 && line[expected.size()] == '(';
}

class CallsInOrderMatcher : public testing::MatcherInterface<const std::vector<std::string>&>
{
public:
   explicit CallsInOrderMatcher(std::vector<std::string> calls) : calls_(std::move(calls)) {}

   bool MatchAndExplain(const std::vector<std::string>& lines, testing::MatchResultListener* listener) const override
   {
      bool matches = true;
      auto from = lines.begin();
      for (const std::string& call : calls_) {
         const auto isThisCall = [&call](const std::string& line) { return isCall(line, call); };
         const auto at = std::find_if(from, lines.end(), isThisCall);
         if (at != lines.end()) {
            from = at + 1;
            continue;
         }
         const bool anywhere = std::any_of(lines.begin(), lines.end(), isThisCall);
         *listener << (matches ? "where " : ", ") << "\"" << call << "\" "
                   << (anywhere ? "comes too early" : "is missing");
         matches = false;
      }
      return matches;
   }

   void DescribeTo(std::ostream* os) const override
   {
      *os << "has the calls, in this order: ";
      list(os);
   }

   void DescribeNegationTo(std::ostream* os) const override
   {
      *os << "doesn't have the calls, in this order: ";
      list(os);
   }

private:
   void list(std::ostream* os) const
   {
      for (size_t i = 0; i < calls_.size(); ++i)
         *os << (i ? ", " : "") << "\"" << calls_[i] << "\"";
   }

   std::vector<std::string> calls_;
};

} // namespace JournalDetail

// Matches the journal's lines (Journal::lines()) when the calls happen in this order.
inline testing::Matcher<const std::vector<std::string>&> CallsInOrder(std::vector<std::string> calls)
{
   return testing::MakeMatcher(new JournalDetail::CallsInOrderMatcher(std::move(calls)));
}

} // namespace ZbTest
