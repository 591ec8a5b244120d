#pragma once

#include "platform/MacTypes.h"

#include <climits>
#include <cstdint>

// The folder manager's lookup of standard folders. Only the user's domain exists here: its
// folders are the desktop's XDG user folders, read from user-dirs.dirs in the user's
// configuration folder ($XDG_CONFIG_HOME, or ~/.config), with the usual defaults, and the
// home folder is $HOME. A user folder that is missing is made (with its missing parents),
// since on the platform these folders always exist.
using FSVolumeRefNum = int16_t;

constexpr OSErr fnfErr = -43;
constexpr OSStatus buffersTooSmall = -3015;

constexpr FSVolumeRefNum kUserDomain = -32763;

constexpr Boolean kCreateFolder = true;
constexpr Boolean kDontCreateFolder = false;

constexpr OSType fourCharCode(const char (&code)[5])
{
   return OSType(uint8_t(code[0])) << 24 | OSType(uint8_t(code[1])) << 16 | OSType(uint8_t(code[2])) << 8 |
          OSType(uint8_t(code[3]));
}

constexpr OSType kCurrentUserFolderType = fourCharCode("cusr");
constexpr OSType kDocumentsFolderType = fourCharCode("docs");
constexpr OSType kDesktopFolderType = fourCharCode("desk");
constexpr OSType kMovieDocumentsFolderType = fourCharCode("mdoc");
constexpr OSType kPictureDocumentsFolderType = fourCharCode("pdoc");
constexpr OSType kMusicDocumentsFolderType = 0xB5646F63; // 'µdoc'

// A found folder: its path, held in the reference itself.
struct FSRef
{
   char path[PATH_MAX];
};

// fnfErr when the domain or type is unknown, or the home folder cannot be found.
OSErr FSFindFolder(FSVolumeRefNum domain, OSType folderType, Boolean createFolder, FSRef* foundRef);
// The UTF-8 path with its terminator; buffersTooSmall when it does not fit.
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 bufferSize);
