#pragma once

#include <string>

// A URL as the workspace and the capture services take it. Texts are UTF-8.
class NSURL
{
public:
   // "file://" and the path, percent-encoded; a relative path is taken from the current
   // folder, as the platform does.
   static NSURL fileURLWithPath(const std::string& path);
   // The text as given; it is not checked.
   static NSURL URLWithString(const std::string& text);

   const std::string& absoluteString() const { return text_; }
   bool isFileURL() const;
   // The decoded path of a file URL; empty for any other URL.
   std::string path() const;

private:
   explicit NSURL(std::string text) : text_(std::move(text)) {}

   std::string text_;
};
