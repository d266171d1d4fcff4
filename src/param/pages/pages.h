// Every parameter page, for the registry. Their classes are private to their files.
#pragma once

#include <memory>

#include "param/page.h"

namespace qx {

using page_ptr = std::unique_ptr<CParamBase>;

page_ptr make_alarm_motion();
page_ptr make_net_base();

}  // namespace qx
