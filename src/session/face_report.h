// A device's binary face report as the JSON that the application gets.
#pragma once

#include <string>
#include <vector>

#include "common/bytes.h"

namespace qx {

struct face_document {
    std::string text;
    std::string description;
};

// {"report type", "version"}
std::string describe_face_report(int type, int version);

// The faces, then the other objects, each only if there are any. A damaged report gives nothing.
std::vector<face_document> convert_face_report(byte_view report);

}  // namespace qx
