#include "screen_diff.h"

#include "json_mutator.h"
#include "layout_scope.h"
#include "recorded_answers.h"
#include "test_env.h"

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/community/alliance.h"
#include "screens/community/missions.h"
#include "screens/economy/market.h"
#include "screens/fleet/galaxy.h"
#include "screens/messages/bounties.h"
#include "screens/messages/messages.h"
#include "screens/screen_base.h"
#include "screens/shell/screen_table.h"
#include "screens/shell/shell.h"
#include "ui/icon_view.h"
#include "ui/overlay.h"
#include "ui/progress_bar.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <exception>

namespace Fuzz {

namespace {

// Every answer of a check carries this server time, whichever came last.
const char* const SERVER_TIME = "2027-01-15T08:00:00.000Z";
constexpr double NOW = 1'800'000'000.0;

QString shown(const QString& text)
{
    // Long texts by their start, length and hash: a description stays short.
    if (text.size() <= 120)
        return text;
    return QStringLiteral("%1…[%2 #%3]").arg(text.left(80)).arg(text.size()).arg(qHash(text), 0, 16);
}

QString describe(const QWidget* w, const QWidget* screen)
{
    const QPoint at = w->mapTo(screen, QPoint(0, 0));
    QString line = QStringLiteral("%1 (%2,%3 %4x%5)")
                       .arg(QString::fromLatin1(w->metaObject()->className()))
                       .arg(at.x())
                       .arg(at.y())
                       .arg(w->width())
                       .arg(w->height());
    if (!w->isEnabled())
        line += QStringLiteral(" disabled");
    QString text;
    bool has_text = true;
    if (const auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        text = b->text();
        if (b->isCheckable())
            line += b->isChecked() ? QStringLiteral(" checked") : QStringLiteral(" unchecked");
    } else if (const auto* e = qobject_cast<const QLineEdit*>(w))
        text = e->text();
    else if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        text = s->text();
    else if (const auto* c = qobject_cast<const QComboBox*>(w))
        text = c->currentText();
    else if (const auto* t = qobject_cast<const QTextEdit*>(w))
        text = t->toPlainText();
    else if (const auto* p = qobject_cast<const QPlainTextEdit*>(w))
        text = p->toPlainText();
    else if (const auto* i = qobject_cast<const Ui::IconView*>(w))
        text = i->icon_name();
    else
        has_text = false;
    if (has_text)
        line += QStringLiteral(" \"%1\"").arg(shown(text));
    // A text's colour says as much as its words (short of stock, a loss).
    if (qobject_cast<const QLabel*>(w))
        line += QLatin1Char(' ') + w->palette().color(QPalette::WindowText).name(QColor::HexArgb);
    else if (const auto* i = qobject_cast<const Ui::IconView*>(w); i && i->tint().isValid())
        line += QLatin1Char(' ') + i->tint().name(QColor::HexArgb);
    if (const auto* bar = qobject_cast<const Ui::ProgressBar*>(w))
        line += QStringLiteral(" value %1").arg(bar->value(), 0, 'f', 4);
    else if (const auto* slider = qobject_cast<const QAbstractSlider*>(w); slider && !qobject_cast<const QScrollBar*>(w))
        line += QStringLiteral(" value %1").arg(slider->value());
    return line;
}

// The same record with the check's server time, when it is an object.
QByteArray with_server_time(const ScriptedServer::Reply& reply)
{
    if (reply.status != 200 || !reply.body.startsWith('{'))
        return reply.body;
    Json j = json::parse_object(reply.body);
    if (!j.is_object() || j.empty())
        return reply.body;
    j["serverTime"] = SERVER_TIME;
    return json::dump(j);
}

// FNV-1a: the same number for a key in every run.
uint64_t text_hash(const QString& text)
{
    uint64_t h = 1469598103934665603ULL;
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 1099511628211ULL;
    }
    return h;
}

} // namespace

QStringList describe_screen(const QWidget* screen)
{
    QStringList out;
    if (!screen)
        return out;
    for (const QWidget* w : screen->findChildren<QWidget*>())
        if (w->isVisibleTo(screen))
            out << describe(w, screen);
    out.sort();
    return out;
}

AnswerSet recorded_set(const RecordedAnswers& seeds, const Json& planet)
{
    return [&seeds, planet](const QString& key) {
        ScriptedServer::Reply reply;
        if (!planet.is_null() && key == QLatin1String("GET planets/#")) {
            reply.body = json::dump(planet);
            return reply;
        }
        const std::vector<Json>& answers = seeds.for_key(key);
        if (!answers.empty())
            reply.body = json::dump(answers.front());
        return reply;
    };
}

DiffRun::DiffRun(const RecordedAnswers& seeds) : _seeds(seeds)
{
    _server.set_handler([this](const ScriptedServer::Request& r) {
        ++requests;
        const QString key = RecordedAnswers::key(QString::fromLatin1(r.method), r.path);
        if (_replay) {
            // What the screen updated in place took last under this key.
            if (const auto kept = _latest.find(key); kept != _latest.end())
                return kept->second;
        }
        auto it = _given.find(key);
        if (it == _given.end()) {
            ScriptedServer::Reply reply = _set ? _set(key) : ScriptedServer::Reply{};
            reply.body = with_server_time(reply);
            it = _given.emplace(key, reply).first;
        }
        _latest[key] = it->second;
        return it->second;
    });
    _server.listen();
    TestEnv::reset_api(NOW);
    Game::instance().reset();
    Overlay::instance().reset();
    Api::instance().base_url = _server.origin();
    Api::instance().token = QStringLiteral("diff-token");
}

DiffRun::~DiffRun()
{
    Overlay::instance().close_all();
    Overlay::instance().set_host(nullptr);
    _shell.reset();
    Game::instance().reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void DiffRun::_use(const AnswerSet& set)
{
    _set = set;
    _given.clear();
}

// Until every answer has arrived and been taken, the screen switch has ended
// and nothing is left to lay out; with a ceiling far above what any input
// needs.
void DiffRun::_settle()
{
    QDeadlineTimer ceiling(60'000);
    int quiet = 0;
    int answered = requests;
    while (quiet < 3 && !ceiling.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (int level = 0; level < 4; ++level)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const bool moving = _shell && FrameClock::instance().wants_frames(_shell.get());
        if (moving)
            FrameClock::instance().advance(0.05);
        const bool waiting = !Api::instance().findChildren<QNetworkReply*>().isEmpty();
        const bool busy = moving || waiting || requests != answered;
        answered = requests;
        quiet = busy ? 0 : quiet + 1;
    }
}

// One fast and one slow tick of the screen and the store (at the same
// moment: the local clock stands), and what follows from them.
void DiffRun::_tick()
{
    Overlay::instance().close_all();
    _settle();
    FrameClock::instance().advance(ScreenBase::SLOW_TICK + 0.05);
    _settle();
    Overlay::instance().close_all();
    _settle();
}

// What the player chose on the screen that a fresh one is told by its
// arguments: the galaxy's system stays where the player went, whatever
// planet the new state is about.
Json DiffRun::_choices() const
{
    if (const auto* g = qobject_cast<const Galaxy*>(_shell->screen()))
        return Json{{"sector", g->sector()}, {"system", g->system()}};
    return Json::object();
}

// What the screen does when its own records come again: the screens that
// load their records reload them (the galaxy its system), the others that
// do not follow the planet state build again from what they hold.
void DiffRun::_reload()
{
    ScreenBase* s = _shell->screen();
    if (!s)
        return;
    if (auto* g = qobject_cast<Galaxy*>(s))
        g->jump_to(g->system());
    else if (auto* a = qobject_cast<AllianceScreen*>(s))
        a->load();
    else if (auto* m = qobject_cast<Missions*>(s))
        m->load();
    else if (auto* k = qobject_cast<MarketScreen*>(s))
        k->load();
    else if (auto* b = qobject_cast<Bounties*>(s))
        b->load();
    else if (auto* n = qobject_cast<Messages*>(s))
        n->load();
    else if (!s->listen_state)
        s->rebuild();
    // A screen that follows the planet state was built anew by the state.
}

QString DiffRun::compare(const QString& screen, bool wide, const std::vector<AnswerSet>& sets)
{
    in_place.clear();
    from_scratch.clear();
    if (sets.empty())
        return QString();
    TestEnv::set_now(NOW);
    const QSize window = wide ? QSize(1600, 900) : QSize(720, 1280);
    LayoutScope layout(window);
    if (!_shell || _wide != wide) {
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
        _shell = std::make_unique<Shell>();
        _shell->resize(window);
        Overlay::instance().set_host(_shell.get());
        _shell->show();
        _wide = wide;
    }
    // Each check starts from nothing held.
    Game::instance().reset();
    Game::instance().planet_id = _seeds.home_planet;
    _latest.clear();
    _replay = false;
    _server.requests.clear();

    _use(sets.front());
    Game::instance().refresh();
    _settle();
    _shell->show_screen(screen);
    _settle();
    for (size_t i = 1; i < sets.size(); ++i) {
        _use(sets[i]);
        Game::instance().refresh();
        _settle();
        _reload();
        _settle();
    }
    _tick();
    in_place = describe_screen(_shell->screen());
    const Json choices = _choices();

    // The fresh screen's own loads get what the screen above took last: a
    // screen that loads its records once still holds the first set's.
    _replay = true;
    _shell->show_screen(screen, choices);
    _settle();
    _tick();
    from_scratch = describe_screen(_shell->screen());
    if (in_place == from_scratch)
        return QString();

    QStringList only_in_place, only_fresh;
    std::set_difference(in_place.begin(), in_place.end(), from_scratch.begin(), from_scratch.end(),
                        std::back_inserter(only_in_place));
    std::set_difference(from_scratch.begin(), from_scratch.end(), in_place.begin(), in_place.end(),
                        std::back_inserter(only_fresh));
    // A few lines name the fault; QUELVARN_DIFF_LINES shows more.
    const qsizetype SHOWN = std::max(8, qEnvironmentVariableIntValue("QUELVARN_DIFF_LINES"));
    QString out = QStringLiteral("%1%2: %3 widgets in place, %4 from scratch")
                      .arg(screen, wide ? QStringLiteral(" (landscape)") : QString())
                      .arg(in_place.size())
                      .arg(from_scratch.size());
    for (qsizetype i = 0; i < only_in_place.size() && i < SHOWN; ++i)
        out += QStringLiteral("\n  in place only:     ") + only_in_place[i];
    if (only_in_place.size() > SHOWN)
        out += QStringLiteral("\n  … %1 more in place only").arg(only_in_place.size() - SHOWN);
    for (qsizetype i = 0; i < only_fresh.size() && i < SHOWN; ++i)
        out += QStringLiteral("\n  from scratch only: ") + only_fresh[i];
    if (only_fresh.size() > SHOWN)
        out += QStringLiteral("\n  … %1 more from scratch only").arg(only_fresh.size() - SHOWN);
    return out;
}

namespace {

// The record of `key` in one set: a recorded answer, mutated unless clean.
Json set_record(const RecordedAnswers& seeds, const QString& key, uint64_t set_seed, int max_edits, bool clean)
{
    const std::vector<Json>& answers = seeds.for_key(key);
    if (answers.empty())
        return nullptr;
    JsonMutator m(set_seed ^ (text_hash(key) << 20));
    const Json& record = answers[size_t(m.below(int(answers.size())))];
    if (clean || m.chance(15))
        return record;
    Json mutated = m.mutate(record, max_edits);
    // Within what an input can take in a fraction of a second.
    return json::dump(mutated).size() > 3 * 1024 * 1024 ? record : mutated;
}

ScriptedServer::Reply reply_of(const Json& record)
{
    ScriptedServer::Reply reply;
    if (!record.is_null())
        reply.body = json::dump(record);
    return reply;
}

} // namespace

std::vector<AnswerSet> mutated_pair(const RecordedAnswers& seeds, uint64_t seed, int n, int max_edits)
{
    const uint64_t pair_seed = seed * 1'000'003ULL + uint64_t(n);
    JsonMutator pick(pair_seed);
    // Two sets mutated each their own way; or one set and the same with
    // keys gone from entries of its lists, one way round or the other, so
    // that what an entry shows leaves or comes back while the entry stays.
    enum { APART, THINNED_AFTER, THINNED_BEFORE };
    const int mode = pick.below(3);
    // A thinned set stands mostly on a clean one: a mutation often breaks
    // the whole record, and then nothing is left to thin.
    const bool clean_first = pick.chance(mode == APART ? 20 : 60);
    const bool clean_second = pick.chance(20);
    const uint64_t first = pair_seed * 2, second = pair_seed * 2 + 1;
    const auto thinned = [&seeds, max_edits, first, clean_first](const QString& key) {
        JsonMutator m(first ^ 0x9e37'79b9'7f4a'7c15ULL ^ text_hash(key));
        return m.thin(set_record(seeds, key, first, max_edits, clean_first), 4 + m.below(12));
    };
    const auto base = [&seeds, max_edits, first, clean_first](const QString& key) {
        return set_record(seeds, key, first, max_edits, clean_first);
    };
    std::vector<AnswerSet> sets;
    sets.push_back([=](const QString& key) { return reply_of(mode == THINNED_BEFORE ? thinned(key) : base(key)); });
    sets.push_back([=, &seeds](const QString& key) {
        if (mode == APART)
            return reply_of(set_record(seeds, key, second, max_edits, clean_second));
        return reply_of(mode == THINNED_AFTER ? thinned(key) : base(key));
    });
    return sets;
}

RecordedAnswers diff_seeds()
{
    RecordedAnswers seeds = record_answers();
    // A new governor's planet has few cards open: the fixtures' planets have
    // every kind of card, queue and fleet.
    std::vector<Json>& states = seeds.answers[QStringLiteral("GET planets/#")];
    // The full one twice: it has the most cards.
    for (const char* name : {"planet_full.json", "planet_full.json", "planet_hostile.json"}) {
        QFile f(QStringLiteral(QUELVARN_FIXTURES "/") + QLatin1String(name));
        if (f.open(QIODevice::ReadOnly))
            if (Json state = json::parse_object(f.readAll()); state.is_object() && !state.empty())
                states.push_back(std::move(state));
    }
    return seeds;
}

DiffReport run_diff_fuzz(const DiffOptions& options)
{
    const RecordedAnswers seeds = diff_seeds();
    DiffRun run(seeds);
    return run_diff_fuzz(options, seeds, run);
}

DiffReport run_diff_fuzz(const DiffOptions& options, const RecordedAnswers& seeds, DiffRun& run)
{
    DiffReport report;
    const int requests_before = run.requests;
    QStringList screens;
    for (const ScreenEntry& entry : Screens::SCREENS())
        screens << entry.name;
    for (int i = 0; i < options.inputs; ++i) {
        const int n = options.first + i;
        const QString screen = screens[n % screens.size()];
        const bool wide = (n / screens.size()) % 2 == 1;
        if (options.log)
            options.log(QStringLiteral("pair %1: %2%3").arg(n).arg(screen, wide ? QStringLiteral(", landscape") : QString()));
        try {
            const QString diff = run.compare(screen, wide, mutated_pair(seeds, options.seed, n, options.max_edits));
            if (!diff.isEmpty())
                report.findings << QStringLiteral("pair %1: %2").arg(n).arg(diff);
        } catch (const std::exception& e) {
            report.findings << QStringLiteral("pair %1 (%2): threw %3").arg(n).arg(screen, QString::fromUtf8(e.what()));
        }
        ++report.inputs;
    }
    report.requests = run.requests - requests_before;
    return report;
}

} // namespace Fuzz
