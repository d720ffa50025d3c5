// The open dialogs' filter for every checksum list the check modes read.
#pragma once

#include <QString>

namespace zelvo::desk {

// "Checksum Files (*.sfv *.md5 ... *SUMS *-CHECKSUM *.DIGESTS)": every
// pattern of the table of list names (ChecksumListPatterns), in its order.
QString ChecksumFilesFilter();

}  // namespace zelvo::desk
