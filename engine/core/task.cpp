/*
 * Logs the exception that ended a coroutine body, rethrowing it locally because an exception_ptr
 * reveals its type and message only when caught.
 */
#include "engine/core/task.h"

#include <stdexcept>

#include "engine/core/log.h"

namespace eng::task_detail {

void log_unhandled_exception(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::error(Log::format("[Task] Coroutine stopped by an exception: %s", e.what()));
    } catch (...) {
        Log::error("[Task] Coroutine stopped by an exception");
    }
}

}  // namespace eng::task_detail
