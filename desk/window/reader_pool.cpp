#include "window/reader_pool.h"

#include "zelvo/reader_count.h"

namespace zelvo::desk {

std::unique_ptr<WorkPool> ReaderPool(const std::string&) {
  return std::make_unique<WorkPool>(DefaultRangeReaderCount() - 1);
}

}  // namespace zelvo::desk
