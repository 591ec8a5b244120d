#pragma once

#include <stdexcept>
#include <string>

namespace Zb {
namespace Exception {

// A broken invariant: type name, message, source file and line.
class RuntimeError : public std::runtime_error
{
public:
   RuntimeError(const char* message, const char* file, int line)
      : std::runtime_error(message ? message : ""), file_(file ? file : ""), line_(line)
   {
   }

   const char* typeName() const noexcept { return "RuntimeError"; }
   const char* message() const noexcept { return what(); }
   const char* file() const noexcept { return file_.c_str(); }
   int line() const noexcept { return line_; }

private:
   std::string file_;
   int line_;
};

} // namespace Exception
} // namespace Zb
