#pragma once
// The differential check of updates in place: a screen of the shell is shown
// with a first set of answers, then takes one or more further sets in place
// (the planet state through the store's refresh, its own records through its
// own reload), and is described widget by widget; then the same screen is
// built from scratch from the last set, at the same moment, and described
// again. An update in place must show exactly what the fresh build shows.
//
// A description lists every widget visible in the screen: its class, its
// place relative to the screen, its text (and a text's or an icon's
// colour), whether it is enabled and a bar's value, one line each, sorted.
//
// Answers come from a scripted server over loopback. Within one set every
// request of the same kind gets the same answer, and every answer carries
// the same server time, so the build from scratch meets exactly what the
// screen updated in place met last.

#include "base/json.h"
#include "scripted_server.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class Shell;

namespace Fuzz {

struct RecordedAnswers;

// The visible widgets below `screen`, one sorted line each.
QStringList describe_screen(const QWidget* screen);

// What the server answers, by request key (RecordedAnswers::key).
using AnswerSet = std::function<ScriptedServer::Reply(const QString& key)>;

// The recorded answers (the first of each key), with the planet state
// replaced by `planet` unless it is null.
AnswerSet recorded_set(const RecordedAnswers& seeds, const Json& planet = nullptr);

class DiffRun {
public:
    // Answers that no set names come from `seeds`.
    explicit DiffRun(const RecordedAnswers& seeds);
    ~DiffRun();
    DiffRun(const DiffRun&) = delete;
    DiffRun& operator=(const DiffRun&) = delete;

    // Shows `screen` with the first set, applies the others in place, and
    // compares with a build from scratch from the last one. Empty when both
    // show the same; otherwise the lines only one of them has.
    QString compare(const QString& screen, bool wide, const std::vector<AnswerSet>& sets);

    // The descriptions of the last compare (tests show them).
    QStringList in_place, from_scratch;
    // Requests answered in all.
    int requests = 0;

private:
    void _use(const AnswerSet& set);
    void _settle();
    void _reload();
    void _tick();
    Json _choices() const;

    const RecordedAnswers& _seeds;
    ScriptedServer _server;
    std::unique_ptr<Shell> _shell;
    bool _wide = false;
    AnswerSet _set;
    // What this set answered, and what each key was answered last.
    std::map<QString, ScriptedServer::Reply> _given;
    std::map<QString, ScriptedServer::Reply> _latest;
    bool _replay = false;
};

// The long run: pairs of mutated answer sets over every screen of the
// shell, in turn portrait and landscape.
struct DiffOptions {
    uint64_t seed = 1;
    int inputs = 100;
    int first = 0;
    int max_edits = 4;
    std::function<void(const QString&)> log;
};

struct DiffReport {
    int inputs = 0;
    int requests = 0;
    QStringList findings;
};

// The two sets of input `n`: mutations of the recorded answers, now and
// then the recorded answer itself, so parts come and go.
std::vector<AnswerSet> mutated_pair(const RecordedAnswers& seeds, uint64_t seed, int n, int max_edits);

// The recorded answers, and the fixtures' planet states among the planet
// states: the seeds of mutated pairs.
RecordedAnswers diff_seeds();

DiffReport run_diff_fuzz(const DiffOptions& options);
// The same on answers and a run already there.
DiffReport run_diff_fuzz(const DiffOptions& options, const RecordedAnswers& seeds, DiffRun& run);

} // namespace Fuzz
