// The threads that help a run read its large files: as many as the console
// tools would use for the run's folder, the run's own thread being one of them.
#pragma once

#include <memory>
#include <string>

#include "zelvo/work_pool.h"

namespace zelvo::desk {

// One reader (no helpers) when `folder` lies on a rotational disk.
std::unique_ptr<WorkPool> ReaderPool(const std::string& folder);

}  // namespace zelvo::desk
