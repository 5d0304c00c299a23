/*
 * Turns archive member names into relative path parts and makes the directories for them under a
 * destination. SafeMemberPath takes off a root and refuses ".." parts, so only plain parts are
 * left. MakeDirectories then walks those parts down from the destination, making each missing
 * directory. It checks each one with a status call that does not follow links, so an existing link
 * in the path is refused rather than followed.
 */
#include "archive/SafePath.h"

#include <cerrno>
#include <cstring>

#include "os/Files.h"

namespace arc {

namespace {

// Only the first two characters matter, so "C:foo" counts as a drive too, and its root is just
// "C:".
bool IsDriveLetter(const std::string& part) {
  return part.size() >= 2 && part[1] == ':' &&
         ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

// A real directory at path (made when missing); links are refused.
bool EnsureDirectory(const std::string& path, std::string& reason) {
  FileStatus st;
  if (!StatusOf(path, st, false)) {
    if (errno != ENOENT) {
      reason = ErrorText(errno);
      return false;
    }
    // EEXIST is let through because the directory may now exist; the second status call below
    // still checks what stands there.
    if (!MakeDirectory(path) && errno != EEXIST) {
      reason = std::string("cannot make directory: ") + ErrorText(errno);
      return false;
    }
    if (!StatusOf(path, st, false)) {
      reason = ErrorText(errno);
      return false;
    }
  }
  // Tested before the directory test so that a link gets its own reason.
  if (st.IsLink()) {
    reason = "a link stands in the path";
    return false;
  }
  if (!st.IsDirectory()) {
    reason = "a file stands where a directory is needed";
    return false;
  }
  return true;
}

}  // namespace

bool SafeMemberPath(const std::string& name, std::vector<std::string>& parts, std::string& reason,
                    std::string* root) {
  parts.clear();
  // A drive letter, then any separators: the root other readers strip.
  size_t start = IsDriveLetter(name) ? 2 : 0;
  while (start < name.size() && (name[start] == '/' || name[start] == '\\')) ++start;
  // For "C:\\x\\y" the root is "C:\\" and the parts are x and y; for "//x" the root is "//".
  if (root != nullptr) *root = name.substr(0, start);
  std::string part;
  // Called at each separator and once at the end. Empty and "." parts are dropped silently, ".."
  // fails at once, and any other part must pass IsPlainNamePart. For example, "a//./b\\c" gives a,
  // b and c.
  auto flush = [&]() -> bool {
    if (part == "..") {
      reason = "path leads out of the destination";
      return false;
    }
    if (!part.empty() && part != "." && !IsPlainNamePart(part, reason)) return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
    return true;
  };
  for (char c : name.substr(start)) {
    if (c == '/' || c == '\\') {
      if (!flush()) return false;
    } else {
      part += c;
    }
  }
  if (!flush()) return false;
  // A name such as "/" or "./." leaves nothing and is refused as empty.
  if (parts.empty()) {
    reason = kEmptyName;
    return false;
  }
  return true;
}

std::string RootRemovedLine(const std::string& root) {
  return "Removed the leading \"" + root + "\" from member names";
}

bool MakeDirectories(const std::string& root, const std::vector<std::string>& parts,
                     bool allAreDirectories, std::string& path, std::string& reason) {
  // The destination itself is the caller's choice and may be a link.
  FileStatus st;
  if (!StatusOf(root, st)) {
    if (!MakeDirectory(root) && errno != EEXIST) {
      reason = std::string("cannot make the destination: ") + ErrorText(errno);
      return false;
    }
  } else if (!st.IsDirectory()) {
    reason = "the destination is not a directory";
    return false;
  }
  path = root;
  // For the parts a, b and c with a file last, only a and a/b are made, and path ends as
  // root/a/b/c.
  const size_t dirs = allAreDirectories ? parts.size() : parts.size() - 1;
  for (size_t i = 0; i < parts.size(); ++i) {
    // A slash is added only when path does not already end in one, so a root of "dest/" gives no
    // doubled slash.
    path += (path.empty() || path.back() != '/') ? "/" + parts[i] : parts[i];
    if (i < dirs && !EnsureDirectory(path, reason)) return false;
  }
  return true;
}

}  // namespace arc
