// The simulated recorder finds two cameras, 192.0.2.101 and 192.0.2.102.
#include <array>

#include "platform/qxnet_camera_search.h"
#include "qxnet/recorder.h"

using namespace standin;

int32_t qx::QXNetQueryTemporaryParam(uint64_t connection, const TemporaryParamRequest* query) {
    request made(__func__, connection, query);
    made.target(query->condition, query->condition_size);
    return net().answer_on(connection, made, [&] {
        if (!net().is_open(connection)) return 0;
        for (uint8_t host = 101; host <= 102; ++host) {
            bytes camera(query->record_size);
            put(camera, 0, static_cast<uint32_t>(camera.size()));
            put(camera, 4, std::array<uint8_t, 8>{192, 0, 2, host, 255, 255, 255, 0});
            put<uint32_t>(camera, 24, 9000);
            query->on_record(camera.data(), query->user);
        }
        return 1;
    });
}
