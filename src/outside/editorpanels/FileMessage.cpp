/*
 * Turns a JSON message file into a checked value object. The path constructor loads the file and
 * passes its bytes to fromBytes, which does the checking and fills the fields. valid_ is set last,
 * after the checks have passed, and the name is kept either way.
 */
#include "outside/editorpanels/FileMessage.h"

#include "outside/utility/FileData.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <nlohmann/json.hpp>

const wchar_t* const FileMessage::fileExtension_ = L"zbmsg";

FileMessage FileMessage::fromBytes(const LightweightString<char>& name, const char* bytes, size_t size)
{
   FileMessage message;
   message.name_ = name;
   if (size > kMaxBytes)
      return message;
   // The last argument turns parse exceptions off: malformed text gives a discarded value, which
   // the object test below refuses.
   const nlohmann::json root = nlohmann::json::parse(bytes, bytes + size, nullptr, false);
   if (!root.is_object() || !root.contains("kind") || !root["kind"].is_number_integer())
      return message;
   // A missing key or a value of another type reads as empty text and does not refuse the message.
   const auto text = [&root](const char* key) {
      const auto it = root.find(key);
      return it != root.end() && it->is_string() ? it->get<std::string>() : std::string();
   };
   const int64_t kind = root["kind"].get<int64_t>();
   // Checked in 64 bits before the cast to int: 65535 passes, 65536 is refused.
   if (kind < 0 || kind > 0xFFFF)
      return message;
   if (const auto items = root.find("items"); items != root.end()) {
      if (!items->is_array())
         return message;
      for (const nlohmann::json& item : *items) {
         if (!item.is_string())
            return message;
         const Cookie cookie(LightweightString<char>(item.get<std::string>().c_str()));
         // Null cookies are skipped, so a valid message can hold fewer items than its file lists.
         if (!cookie.isNull())
            message.items_.push_back(cookie);
      }
   }
   message.kind_ = int(kind);
   message.narrow_ = text("narrow").c_str();
   message.text_ = fromUTF8(LightweightString<char>(text("text").c_str()));
   message.valid_ = true;
   return message;
}

FileMessage::FileMessage(const LightweightString<char>& name, const LightweightString<wchar_t>& path)
{
   const Zb::Ptr<iMemHolder> data = loadStoredFile(path, uint64_t(kMaxBytes));
   if (data)
      *this = fromBytes(name, static_cast<const char*>(data->getBuffer()), data->getUsed());
   else
      name_ = name;
   if (!valid_)
      LogStringW(LightweightString<wchar_t>(L"Message file not valid: ") + path + L"\n");
}
