/*
 * Estimates how large a file becomes in a mail message once base64-encoded. It compares that size
 * with a warning limit in megabytes and formats sizes for display.
 */
#include "forms/AttachSize.h"

#include "platform/win32api.h"

namespace vx {

namespace {

constexpr std::uint64_t kMegabyte = 1024 * 1024;

}  // namespace

std::uint64_t MessagePartSize(std::uint64_t Size) {
  // Every started group of 3 bytes becomes 4 characters, in 76-character lines each followed by
  // CRLF. For example, 100 bytes give 136 characters on 2 lines, 140 in all.
  const std::uint64_t characters = (Size + 2) / 3 * 4;
  const std::uint64_t lines = (characters + 75) / 76;
  return characters + 2 * lines;
}

bool PartTooLarge(std::uint64_t PartSize, int WarnSizeMB) {
  // A limit of 0 or less turns the warning off.
  return WarnSizeMB > 0 && PartSize > static_cast<std::uint64_t>(WarnSizeMB) * kMegabyte;
}

std::string MegabyteText(std::uint64_t Size) {
  // Tenths of a megabyte, rounded half up.
  const std::uint64_t tenths = (Size * 10 + kMegabyte / 2) / kMegabyte;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

bool FileSizeOf(const std::string& Path, std::uint64_t& Size) {
  VX_FIND_DATA data;
  const HANDLE find = VxFindFirstFile(Path.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  // A directory has no size to report.
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  Size = static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  return true;
}

}  // namespace vx
