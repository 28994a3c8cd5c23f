#pragma once

#include <string>
#include <string_view>

namespace morvane {

class AccessCheck;

// The default user folder: the user's documents folder joined with "Morvane". False (out
// untouched) when the system names no documents folder.
bool documentsDataFolder(std::string &out);
// The default profile folder: the default user folder joined with "profile".
bool logProfileFolder(std::string &out);

// True when the folder exists and the current user may read and write in it. Otherwise
// false; when the folder exists but lacks rights the reason goes to the message sink as an
// error line, and to a warning box as well when showBox is set. Without a checker only
// existence counts.
bool checkFolderAccess(std::string_view folder, bool showBox, AccessCheck *access);

// Copies the file into the folder under its own name unless a file of that name is there
// already; true when a copy was made (each copy is traced).
bool copyIfMissing(std::string_view file, std::string_view folder);

// copyIfMissing, then points the settings at the copy when fileSetting names nothing that
// exists. True whenever the copy exists in the folder afterwards.
bool installDefaultFile(std::string_view file, std::string_view folder, std::string &pathSetting,
                        std::string &fileSetting);

// The name of the pen-tone list's own copy of the default tone set.
inline constexpr const char *kPenToneSetName = "default2.tns";

// The pen-tone list's own tone set in folder: "default2.tns" when it is there, else a copy of
// the folder's "default.tns" made under that name in copyFolder (folder when empty). False
// when there is neither or the copy fails.
bool findToneCopy(std::string_view folder, std::string_view copyFolder, std::string &out);

} // namespace morvane
