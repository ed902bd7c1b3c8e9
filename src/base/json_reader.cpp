#include "base/json_reader.h"

#include <QTimer>
#if QT_CONFIG(thread)
#include <QThread>
#endif

#include <algorithm>
#include <atomic>

struct JsonReader::Job {
    QByteArray text;
    Json value;
    bool parse = true; // false: a place in the order, nothing to read
    bool parsed = false;
    bool ready = false; // may be handed on once all before it are
    std::atomic<bool> dropped{false};
    Done done;
};

JsonReader::JsonReader(QObject* parent) : QObject(parent) {}

JsonReader::~JsonReader()
{
    drop();
#if QT_CONFIG(thread)
    if (_thread) {
        // Jobs still queued see that they were dropped and read nothing.
        _thread->quit();
        _thread->wait();
        delete _worker;
        delete _thread;
    }
#endif
}

void JsonReader::read(QByteArray text, Done done)
{
    auto job = std::make_shared<Job>();
    job->text = std::move(text);
    job->done = std::move(done);
    const bool long_text = job->text.size() > INLINE_BYTES;
    // A short text is parsed in its turn, on this thread.
    job->ready = !long_text;
    _jobs.push_back(job);
    if (long_text)
        _parse_elsewhere(job);
    _deliver();
}

void JsonReader::pass(Done done)
{
    auto job = std::make_shared<Job>();
    job->parse = false;
    job->ready = true;
    job->done = std::move(done);
    _jobs.push_back(std::move(job));
    _deliver();
}

void JsonReader::drop()
{
    for (const std::shared_ptr<Job>& job : _jobs)
        job->dropped = true;
    _jobs.clear();
}

Json JsonReader::_parse_here(const QByteArray& text)
{
    _largest_here = std::max(_largest_here, text.size());
    return json::parse(text);
}

void JsonReader::_deliver()
{
    // A callback may read, drop or deliver itself: every step starts from the queue as it is then.
    while (!_jobs.empty() && _jobs.front()->ready) {
        const std::shared_ptr<Job> job = std::move(_jobs.front());
        _jobs.pop_front();
        if (job->parse && !job->parsed) {
            job->value = _parse_here(job->text);
            job->text = QByteArray();
            job->parsed = true;
        }
        const Done done = std::move(job->done);
        if (done)
            done(job->value);
    }
}

#if QT_CONFIG(thread)

void JsonReader::_start_worker()
{
    _thread = new QThread;
    _thread->setObjectName(QStringLiteral("json reader"));
    _worker = new QObject;
    _worker->moveToThread(_thread);
    _thread->start();
}

void JsonReader::_parse_elsewhere(const std::shared_ptr<Job>& job)
{
    if (!_thread)
        _start_worker();
    // The worker runs its jobs one after the other, so they come back in
    // the order they went; the queue keeps that order all the same.
    QMetaObject::invokeMethod(
        _worker,
        [this, job] {
            if (!job->dropped) {
                job->value = json::parse(job->text);
                job->parsed = true;
            }
            job->text = QByteArray();
            if (job->dropped)
                job->value = Json();
            QMetaObject::invokeMethod(
                this,
                [this, job] {
                    job->ready = true;
                    _deliver();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void JsonReader::dispose(Json&& value, qsizetype text_bytes)
{
    if (text_bytes <= INLINE_BYTES || value.empty())
        return;
    if (!_thread)
        _start_worker();
    auto held = std::make_shared<Json>(std::move(value));
    QMetaObject::invokeMethod(_worker, [held] { *held = Json(); }, Qt::QueuedConnection);
}

#else

void JsonReader::_parse_elsewhere(const std::shared_ptr<Job>&)
{
    // No thread to parse on: each long text in a turn of the event loop of
    // its own, the first waiting one first.
    if (_turn_planned)
        return;
    _turn_planned = true;
    QTimer::singleShot(0, this, [this] {
        _turn_planned = false;
        for (const std::shared_ptr<Job>& job : _jobs) {
            if (job->ready)
                continue;
            job->value = _parse_here(job->text);
            job->text = QByteArray();
            job->parsed = true;
            job->ready = true;
            break;
        }
        _deliver();
        if (std::any_of(_jobs.begin(), _jobs.end(), [](const auto& j) { return !j->ready; }))
            _parse_elsewhere(nullptr);
    });
}

void JsonReader::dispose(Json&& value, qsizetype)
{
    // Freed in place: nothing runs beside the interface here.
    Json gone = std::move(value);
}

#endif
