// Attaching through the real dialog with our real archiver libraries: a
// tree of files with Japanese names in sub-folders, dropped one by one or
// as a whole folder, in every format, the attachment saved into
// <build>\wine-attachments with the list of members it must hold, which
// scripts/check-wine-attachments.py has the Linux reference readers read
// back. The module and libraries are this build's copies, or those of an
// installed release.
#pragma once

#include <string>
#include <vector>

#include "ChildProgram.h"

#include "TestEnv.h"

namespace wintest {

struct TFormat {
  const char* Button;  // the dialog's format button
  const char* Extension;
  const char* MimeType;
};

extern const TFormat kLha, kZip, kCab, kTgz, kBz2;

enum class TMode { DroppedFiles, WholeFolder };

// Where the module and the libraries come from: by default a copy of this
// build's module in the case's scratch and copies of this build's
// libraries found first; or an installed module (its full path) with the
// libraries wherever the system finds them for it.
struct TInstallation {
  std::string Module;
};

// Attaches the tree in the format, as files dropped one by one (stored
// under their own names) or as the dropped folder packed whole (stored
// relative to it), and saves the attachment as <Case><extension> (.exe for a
// self-extracting one) with <Case>.members. A self-extracting attachment
// is then run with -y into a folder and must give back every file.
void AttachWithRealLibrary(const char* Case, const TFormat& Format, TMode Mode, bool SelfExtracting = false,
                           const TInstallation& Where = {});

// The files a recipient gets from an attachment of the tree made in Mode:
// relative names (backslashes) and bytes.
TFileTree ExpectedFiles(TMode Mode);

// The names in the temporary folder, sorted (what the module or a library
// leaves there shows up as a difference).
std::vector<std::string> TempNames();

}  // namespace wintest
