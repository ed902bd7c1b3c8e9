#include "base/free_off_thread.h"

#include <QCoreApplication>
#include <QPointer>
#if QT_CONFIG(thread)
#include <QThreadPool>
#endif

#include <memory>

namespace json {

void run_freeing(std::function<void()> work)
{
#if QT_CONFIG(thread)
    // Owned by the application object, so its thread ends with it and never
    // outlives it at exit.
    static QPointer<QThreadPool> pool;
    if (!pool && QCoreApplication::instance()) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
    }
    if (pool) {
        pool->start(std::move(work));
        return;
    }
#endif
    work();
}

void free_off_thread(Json& record)
{
    const bool large = (record.is_array() || record.is_object()) && record.size() >= FREE_OFF_THREAD_FROM;
    if (!large) {
        record = Json();
        return;
    }
    auto held = std::make_shared<Json>(std::move(record));
    record = Json();
    run_freeing([held] { *held = Json(); });
}

} // namespace json
