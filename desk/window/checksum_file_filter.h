// The open dialogs' filter for every checksum list the check modes read.
#pragma once

#include <QString>

namespace zelvo::desk {

// "Checksum Files (*.sfv *.md5 ... *SUMS *-CHECKSUM *.DIGESTS)": the SFV
// extension, every list extension and list name of the digest registry (a
// name also with ".txt"), and the names that release folders give lists of
// several algorithms.
QString ChecksumFilesFilter();

}  // namespace zelvo::desk
