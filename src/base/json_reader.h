#pragma once
// JsonReader: parses JSON texts and hands each value on in the order the
// texts came, without holding up the interface thread for a long one.
//
// A short text (up to INLINE_BYTES, a millisecond or two to parse) with
// nothing waiting before it is parsed at once and handed on before `read`
// returns, as a plain parse would be. A longer one goes to a worker thread;
// what comes after it waits behind it, so values are still handed on in
// order, always on the thread that owns the reader, from its event loop.
// Large values the interface is done with can be freed on the worker too
// (`dispose`): freeing a million nodes costs as much as making them.
//
// Without threads (the browser build) nothing can run beside the interface:
// a long text is parsed in place, but each in an event-loop turn of its own,
// so frames and input get their turn between two long texts.
//
// `drop` forgets whatever waits; no callback of it runs afterwards. The
// reader's end waits for a parse under way (its worker must not outlive it).

#include "base/json.h"

#include <QByteArray>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>

class QThread;

class JsonReader : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype INLINE_BYTES = 256 * 1024;
    using Done = std::function<void(Json& value)>;

    explicit JsonReader(QObject* parent = nullptr);
    ~JsonReader() override;

    // Parses `text` with json::parse and calls `done` with the value (a
    // discarded value for what is no JSON).
    void read(QByteArray text, Done done);
    // Hands `done` on in its turn without parsing anything: a failure that
    // must keep its place among the answers.
    void pass(Done done);
    // Forgets every text waiting; their callbacks never run.
    void drop();
    // Frees `value` off the interface thread when it came from a long text.
    void dispose(Json&& value, qsizetype text_bytes);

    // Texts read or waiting and not handed on yet.
    int waiting() const { return int(_jobs.size()); }
    // The longest text parsed on the owner's thread so far (tests).
    qsizetype largest_parsed_here() const { return _largest_here; }

private:
    struct Job;
    void _deliver();
    void _parse_elsewhere(const std::shared_ptr<Job>& job);
    Json _parse_here(const QByteArray& text);

    std::deque<std::shared_ptr<Job>> _jobs;
    qsizetype _largest_here = 0;
    bool _turn_planned = false;
#if QT_CONFIG(thread)
    void _start_worker();
    QThread* _thread = nullptr;
    QObject* _worker = nullptr;
#endif
};
