// The window of the self-extractor when a user starts it (a double-click):
// the program's name, how many files it holds and their size, the folder
// they go to (the folder that holds the program, or another the user types
// or picks with 参照...), 解凍 and キャンセル; then a progress bar with
// キャンセル, a question before each replace, and a last box that says
// where the files went (and offers to open that folder) or which members
// could not be extracted and why.
#pragma once

#include <string>

namespace sfx {

// Runs the window for the archive appended to programPath (UTF-8). With a
// folder (UTF-8) it unpacks there at once, still asking before a replace.
// Returns the program's exit status: 0 when every file was written, 1 when
// some were not (kept, failed, stopped, or nothing started), 2 when the
// program holds no archive it knows.
int RunWindow(const std::string& programPath, const std::string& folder);

}  // namespace sfx
