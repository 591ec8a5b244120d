/*
 * Percent-encodes file paths into URL texts and decodes them again; a URL holds only its text, so
 * path() works from that on each call and gives back the absolute path that fileURLWithPath
 * encoded.
 */
#include "platform/Foundation/NSURL.h"

#include <cstring>
#include <unistd.h>

namespace {

constexpr char kFileScheme[] = "file://";

// Characters a path keeps as they are in a file URL; everything else is percent-encoded.
bool keptInPath(unsigned char c)
{
   return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("/-._~!$&'()*+,;=:@", c);
}

int hexValue(char c)
{
   if (c >= '0' && c <= '9')
      return c - '0';
   if (c >= 'a' && c <= 'f')
      return c - 'a' + 10;
   if (c >= 'A' && c <= 'F')
      return c - 'A' + 10;
   return -1;
}

} // namespace

NSURL NSURL::fileURLWithPath(const std::string& path)
{
   std::string absolute;
   if (path.empty() || path[0] != '/') {
      char cwd[4096];
      if (getcwd(cwd, sizeof cwd))
         absolute = cwd;
      // The join is plain text, so "." and ".." stay in the path; should getcwd fail, the path is
      // taken from the root.
      absolute += '/';
   }
   absolute += path;

   static const char digits[] = "0123456789ABCDEF";
   std::string text(kFileScheme);
   for (const char ch : absolute) {
      const auto c = static_cast<unsigned char>(ch);
      // strchr also finds the terminating zero, so keptInPath accepts a NUL byte; the second test
      // sends it to the encoder as %00.
      if (keptInPath(c) && c != 0) {
         text += ch;
      } else {
         text += '%';
         text += digits[c >> 4];
         text += digits[c & 15];
      }
   }
   return NSURL(std::move(text));
}

NSURL NSURL::URLWithString(const std::string& text)
{
   return NSURL(text);
}

bool NSURL::isFileURL() const
{
   return text_.compare(0, sizeof kFileScheme - 1, kFileScheme) == 0;
}

std::string NSURL::path() const
{
   if (!isFileURL())
      return {};
   std::string decoded;
   for (size_t i = sizeof kFileScheme - 1; i < text_.size(); ++i) {
      // A '%' without two hex digits after it is copied as it stands: "%41" gives "A", but "%4"
      // and "%zz" stay.
      if (text_[i] == '%' && i + 2 < text_.size() && hexValue(text_[i + 1]) >= 0 && hexValue(text_[i + 2]) >= 0) {
         decoded += char(hexValue(text_[i + 1]) * 16 + hexValue(text_[i + 2]));
         i += 2;
      } else {
         decoded += text_[i];
      }
   }
   return decoded;
}
