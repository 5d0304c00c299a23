// What the user is told when packing or the self-extracting conversion
// fails after the list was checked: the line the command has always shown,
// then the reason in Japanese, read from the library's result code and
// from the "Error:" line our libraries write, with the file it concerns.
// Another library's report cannot be read: its result code is shown.
#pragma once

#include <functional>
#include <string>

namespace vx {

// The failure box's text for a library's result code and output.
// ListedPath turns a name the report gives (a member name, or a path as
// the command line carried it) into the listed file it stands for.
std::string PackFailureMessage(int Code, const std::string& Output,
                               const std::function<std::string(const std::string&)>& ListedPath);

// The failure box's text for a failure without a library's word: the
// reason given after the first line.
std::string PackFailureMessage(const std::string& Reason);

}  // namespace vx
