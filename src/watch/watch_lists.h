#pragma once

#include <vector>

#include "base/result.h"
#include "query/result_list.h"
#include "store/store.h"
#include "store/watch_list.h"

namespace hf {

// Adds a stock at the end of the watch list; false when it is there already.
Result<bool> addToWatchList(const Store& store, const WatchEntry& entry);
// Removes a stock from the watch list; false when it was not there.
Result<bool> removeFromWatchList(const Store& store, const WatchEntry& entry);

// The watch list as a result list, in the user's order, names copied from the name tables (a
// stock no longer in its name table keeps its code and a blank name).
Result<std::vector<ResultRecord>> buildWatchResultList(const Store& store);

}  // namespace hf
