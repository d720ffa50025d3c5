// The threads that help a run read its large files: as many as the console
// tools use for one large file, the run's own thread being one of them.
#pragma once

#include <memory>
#include <string>

#include "zelvo/work_pool.h"

namespace zelvo::desk {

// Every CPU, on a rotational disk too: there the engine gives the helpers
// only ranges already in the page cache. `folder` no longer decides.
std::unique_ptr<WorkPool> ReaderPool(const std::string& folder);

}  // namespace zelvo::desk
