#pragma once

#include "core/library.h"

namespace standin {

library& net();

}  // namespace standin
