// Which subfolders -u looks into: those the SFV's lines name, reached as
// `sfvmake -r` walks, so that -u names what a new SFV of the folder would list.
#pragma once

#include <fcntl.h>

#include <string>
#include <string_view>

namespace zelvo {

// Whether the files of `folder` (below `directory`, ending in '/', as
// SplitPath gives it) are looked at: a folder that stays below `directory`,
// none of whose parts is a link to a folder unless `follow_links`. A part
// that cannot be looked at is taken as a folder: its listing reports why.
// A relative `directory` is found in the open folder `at`.
bool IsUnlistedFolder(const std::string& directory, std::string_view folder,
                      bool follow_links = false, int at = AT_FDCWD);

}  // namespace zelvo
