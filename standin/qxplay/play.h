#pragma once

#include "core/library.h"

namespace standin {

library& play();

}  // namespace standin
