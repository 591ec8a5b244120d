#pragma once

// Looking for a secret in the test's files: every form the program could have written it in
// (as typed, obscured by the repository framework, base64, as wide characters), and the files
// of a folder that hold any of them.

#include "OS/LightweightString.h"
#include "outside/importexport/MediaFileRepositoryBase.h"
#include "outside/importexport/RepositorySyncer.h"

#include "support/Files.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ZbTest {

inline std::vector<std::string> formsOf(const std::string& secret)
{
   const LightweightString<char> text(secret.c_str());
   // The obscured form without its leading "~" and base64 without padding, so that they are
   // found inside longer texts too.
   const std::string obscured = RepositorySyncer::obscure(text).c_str();
   std::string base64 = MediaFileRepositoryBase::base64Encode(text).c_str();
   base64.erase(base64.find_last_not_of('=') + 1);
   std::vector<std::string> forms = {secret, obscured.substr(1), base64};
   std::string utf16, utf32;
   for (const char c : secret) {
      utf16 += std::string{c, '\0'};
      utf32 += std::string{c, '\0', '\0', '\0'};
   }
   forms.push_back(utf16);
   forms.push_back(utf32);
   return forms;
}

// The regular files under the folder that hold any of the texts, each with the index of the
// first text found in it ("path: 2").
inline std::vector<std::string> filesHolding(const std::string& folder, const std::vector<std::string>& texts)
{
   std::vector<std::string> found;
   std::error_code error;
   for (auto it = std::filesystem::recursive_directory_iterator(
           folder, std::filesystem::directory_options::skip_permission_denied, error);
        !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (!it->is_regular_file(error))
         continue;
      const std::string bytes = readFile(it->path().string());
      for (size_t i = 0; i < texts.size(); ++i)
         if (bytes.find(texts[i]) != std::string::npos) {
            found.push_back(it->path().string() + ": " + std::to_string(i));
            break;
         }
   }
   return found;
}

} // namespace ZbTest
