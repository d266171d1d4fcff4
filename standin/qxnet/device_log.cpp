#include "platform/qxnet_device_log.h"
#include "qxnet/recorder.h"

using namespace standin;

namespace {

// Every search finds one entry, of the type asked for, at the start of its range.
bytes block_for(const qx::DevlogSearchCondition& search) {
    constexpr size_t kEntry = sizeof(qx::DevlogBlockHeader);
    constexpr uint32_t kEntrySize = 64;
    bytes block(kEntry + kEntrySize);
    put(block, 0, qx::DevlogBlockHeader{1, kEntrySize});
    put(block, kEntry, search.start);
    put(block, kEntry + 9, static_cast<uint8_t>(search.main_type));
    put(block, kEntry + 12, search.sub_type);
    put_text(block, kEntry + 16, kRecorderUser);
    return block;
}

}  // namespace

int32_t qx::QXNetQueryLog(uint64_t connection, const LogQueryRequest* query) {
    request made(__func__, connection, query);
    return net().answer_on(
        connection, made.target(query->condition, sizeof *query->condition), [&] {
            if (!net().is_open(connection)) return 0;
            const bytes block = block_for(*query->condition);
            query->on_block(block.data(), static_cast<int32_t>(block.size()), query->user);
            return 1;
        });
}
