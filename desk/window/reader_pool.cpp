#include "window/reader_pool.h"

#include "zelvo/reader_count.h"

namespace zelvo::desk {

std::unique_ptr<WorkPool> ReaderPool(const std::string& folder) {
  return std::make_unique<WorkPool>(DefaultReaderCount(folder.empty() ? "." : folder) - 1);
}

}  // namespace zelvo::desk
