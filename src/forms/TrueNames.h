// Names that code page 932 cannot hold (the module carries them with marks,
// platform/ForeignChars.h): which formats pack them under their true names,
// and what the user is told when the chosen one cannot.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vx {

// Whether the format (the dialog's number, 0 LHA to 4 tar+bzip2) packs
// such names; asks its library.
bool FormatTakesTrueNames(int ArchiveType);
// The dialog's name of a format ("Lha", "Zip" ...).
std::string FormatCaption(int ArchiveType);

// The warning for files the chosen format cannot pack under their names:
// the names as they truly are (a view shows each mark as its character),
// why, and the formats that can, as Takes says.
std::string TrueNameRefusal(const std::vector<std::string>& Names, int ArchiveType,
                            const std::function<bool(int)>& Takes);
// The longest name a format stores, in bytes of the library's strings
// (UTF-8 when a name holds a mark, else code page 932); 0 for no limit.
std::size_t StoredNameLimit(int ArchiveType);
// The warning for files whose stored names are longer than that.
std::string LongNameRefusal(const std::vector<std::string>& Names, int ArchiveType,
                            const std::function<bool(int)>& Takes);
// The byte length of a stored name, as the library will see it.
std::size_t StoredNameLength(const std::string& Name, bool Utf8);

// The warning for an archive name that code page 932 cannot hold: the host
// takes the archive's path as code page 932 text. Empty when it can.
std::string ArchiveNameRefusal(const std::string& Name);
// The name with "_" for each character code page 932 lacks: what a folder
// of such a name offers as the archive's name.
std::string WithoutForeign(const std::string& Name);

}  // namespace vx
