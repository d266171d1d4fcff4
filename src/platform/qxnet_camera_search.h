// QXNet: what a recorder finds on its own network. Delivered and answered like a parameter query.
#pragma once

#include "platform/qxnet_param.h"

namespace qx {

struct TemporaryParamRequest {
    uint32_t code;
    uint32_t reserved1;
    const void* condition;
    uint64_t reserved2;
    uint32_t reserved3;
    uint32_t condition_size;
    uint64_t reserved4;
    uint64_t record_size;
    ParamRecordCallback on_record;
    void* user;
};
QX_ASSERT_SIZE(TemporaryParamRequest, 64);

QX_IMPORTED int32_t QXNetQueryTemporaryParam(uint64_t connection,
                                             const TemporaryParamRequest* request);

}  // namespace qx
