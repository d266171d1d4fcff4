// The search: one plain request, which every device answers with its description.
#pragma once

#include "discovery/lan/job.h"

namespace qx::lan {

// One text for each pair of mac and wired ip, by ascending address.
report report_search(const reply_list& replies);

}  // namespace qx::lan
