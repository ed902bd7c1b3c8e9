#include "base/free_off_thread.h"

#include <QThreadPool>

#include <memory>

namespace json {

void free_off_thread(Json& record)
{
    const bool large = (record.is_array() || record.is_object()) && record.size() >= FREE_OFF_THREAD_FROM;
    if (!large) {
        record = Json();
        return;
    }
    auto held = std::make_shared<Json>(std::move(record));
    record = Json();
    QThreadPool::globalInstance()->start([held] { *held = Json(); });
}

} // namespace json
