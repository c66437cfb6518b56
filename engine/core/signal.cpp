/*
 * One counter serves every Signal instantiation; starting at 1 keeps 0 free.
 */
#include "engine/core/signal.h"

namespace eng::signal_detail {

ConnectionId next_connection_id() {
    static ConnectionId next = 1;
    return next++;
}

}  // namespace eng::signal_detail
