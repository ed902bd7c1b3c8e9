/*
 * Drives one long-lived client through numbered inputs and gathers what went wrong in a report.
 * The server's handler runs whenever _settle turns the event loop, so the draws that pick actions
 * and the draws that shape answers come from the same mutator. start has to come first, because it
 * points the Api at the server and loads an unmutated state; finish comes last and detaches the
 * shell from the overlay before destroying it. Exceptions are caught around each input, so one
 * finding does not end the run.
 */
#include "screen_fuzzer.h"

#include "heap_use.h"
#include "json_mutator.h"
#include "layout_scope.h"
#include "recorded_answers.h"
#include "scripted_server.h"
#include "test_env.h"

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/screen_base.h"
#include "screens/shell/screen_table.h"
#include "screens/shell/shell.h"
#include "ui/overlay.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <exception>
#include <memory>

namespace Fuzz {

namespace {

// Large enough for every flood the mutator makes of a real record, small
// enough that an input stays a fraction of a second.
constexpr qsizetype MAX_BODY = 3 * 1024 * 1024;

QByteArray transport_fault(JsonMutator& m, int* status)
{
    switch (m.below(6)) {
    case 0:
        *status = 500;
        return "<html><body><h1>502 Bad Gateway</h1></body></html>";
    case 1:
        *status = 200;
        return "{\"serverTime\": \"2027-01-01T00:00:00Z\", \"planet\": {";
    case 2:
        *status = 200;
        return "";
    case 3:
        *status = 200;
        return "[1, 2, 3]";
    case 4:
        *status = 400;
        // C++ leaves the six characters of the NUL escape in the body, so the NUL arises only when
        // the client parses the JSON. The tags would show up in rich_labels if a label took this
        // message as anything but plain text.
        return "{\"message\": \"<b>Abgelehnt</b>\\u0000\"}";
    default:
        *status = 200;
        // The byte 0xff occurs nowhere in valid UTF-8, so this body is neither text nor JSON.
        return QByteArray(4096, '\xff');
    }
}

QStringList rich_labels(const QWidget* root)
{
    QStringList out;
    if (!root)
        return out;
    // QLabel starts out as AutoText, where the content decides whether it is rendered as markup.
    // Any format but PlainText therefore counts, even if the present text holds no tag.
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (l->textFormat() != Qt::PlainText && !l->text().isEmpty())
            out << l->text().left(80);
    return out;
}

class Run {
public:
    Run(const FuzzOptions& options) : _o(options), _m(options.seed), _seeds(record_answers()) {}

    FuzzReport report;

    void start()
    {
        _server.set_handler([this](const ScriptedServer::Request& r) { return _answer(r); });
        _server.listen();
        TestEnv::reset_api();
        Game::instance().reset();
        Overlay::instance().reset();
        Api::instance().base_url = _server.origin();
        Api::instance().ws_url = _server.ws_origin() + QStringLiteral("/ws");
        Api::instance().token = QStringLiteral("fuzz-token");
        Api::instance().start_live();
        Game::instance().planet_id = _seeds.home_planet;
        // The first state as it was recorded, so the shell has something to stand on.
        _clean = true;
        Game::instance().refresh();
        _settle(20);
        _clean = false;
    }

    void input(int n, const QString& screen, bool wide)
    {
        // Seeding from the input's number makes its draws independent of the inputs before it.
        // Seed 1 and input 5 give 1'000'008; seed 2 reaches numbers used by seed 1 only from that
        // seed's input 1'000'003 on.
        _m = JsonMutator(_o.seed * 1'000'003ULL + uint64_t(n));
        TestEnv::set_now(1'800'000'000.0 + n * 37.0);
        LayoutScope layout(wide ? QSize(1600, 900) : QSize(720, 1280));
        // A shell is kept as long as the orientation stays the same, so screens and caches carry
        // over from one input to the next.
        if (!_shell || _wide != wide) {
            Overlay::instance().close_all();
            // The assignment below destroys the previous shell, so the overlay must let go of it
            // first.
            Overlay::instance().set_host(nullptr);
            _shell = std::make_unique<Shell>();
            _shell->resize(wide ? 1600 : 720, wide ? 900 : 1280);
            Overlay::instance().set_host(_shell.get());
            _shell->show();
            _wide = wide;
        }
        Game::instance().refresh();
        _settle(6);
        Json args = Json::object();
        if (_m.chance(50))
            args = _m.mutate(Json{{"target", {{"sector", 1}, {"system", 2}, {"position", 3}}},
                                  {"mission", "attack"},
                                  {"compose_to", "Rivale"},
                                  {"sector", 1},
                                  {"system", 2}});
        _shell->show_screen(screen, args);
        _settle(10);
        report.live_connected = report.live_connected || _server.ws_clients() > 0;
        for (int i = 0, n_live = _m.below(3); i < n_live && !_seeds.live.empty(); ++i) {
            const Json& message = _seeds.live[size_t(_m.below(int(_seeds.live.size())))];
            _server.ws_send(QString::fromUtf8(json::dump(_m.chance(70) ? _m.mutate(message, 2) : message)));
            ++report.live_messages;
        }
        for (int i = 0, presses = 1 + _m.below(3); i < presses; ++i) {
            _press(_shell->screen());
            if (Overlay::instance().top_sheet() && _m.chance(50))
                _press(Overlay::instance().top_sheet());
        }
        // Builds the screen once more from whatever the mutated answers, live messages and presses
        // have left behind.
        if (ScreenBase* s = _shell->screen())
            s->rebuild();
        _settle(6);
        // Grabbing forces every visible widget to paint; the picture itself is thrown away.
        _shell->grab();
        if (QWidget* overlay = Overlay::instance().root())
            overlay->grab();
        for (const QString& text : rich_labels(_shell.get()) + rich_labels(Overlay::instance().root()))
            report.findings << QStringLiteral("input %1 (%2): markup rendered: %3").arg(n).arg(screen, text);
        Overlay::instance().close_all();
        _settle(2);
        // The server's log of requests is the harness's, not the client's:
        // a long run must show what the client holds.
        _server.requests.clear();
    }

    void finish()
    {
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
        _shell.reset();
        Api::instance().stop_live();
        Game::instance().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    ScriptedServer::Reply _answer(const ScriptedServer::Request& request)
    {
        ScriptedServer::Reply reply;
        ++report.requests;
        const QString key = RecordedAnswers::key(QString::fromLatin1(request.method), request.path);
        ++report.answered[key];
        const std::vector<Json>& seeds = _seeds.for_key(key);
        if (seeds.empty())
            return reply;
        const Json& seed = seeds[size_t(_m.below(int(seeds.size())))];
        if (_clean) {
            reply.body = json::dump(seed);
            return reply;
        }
        if (_m.chance(8)) {
            reply.body = transport_fault(_m, &reply.status);
            return reply;
        }
        // A mutation that grew too large is replaced by the seed before the next try, so if the
        // fourth is too large as well, the recorded answer goes out.
        for (int attempt = 0; attempt < 4; ++attempt) {
            reply.body = json::dump(_m.chance(85) ? _m.mutate(seed, _o.max_edits) : seed);
            if (reply.body.size() <= MAX_BODY)
                break;
            reply.body = json::dump(seed);
        }
        return reply;
    }

    void _press(QWidget* root)
    {
        if (!root)
            return;
        QList<QAbstractButton*> buttons;
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(root) && b->isEnabled())
                buttons << b;
        if (buttons.isEmpty())
            return;
        // A click runs its handlers at once and may delete buttons, so the list is not touched
        // afterwards and each press collects a new one.
        buttons[_m.below(int(buttons.size()))]->click();
        ++report.presses;
        _settle(4);
    }

    // Lets answers arrive and frames run; rounds of about 10 ms.
    void _settle(int rounds)
    {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // Without a running event loop, processEvents leaves deleteLater objects alive, so
            // their deletion is carried out here.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Frame time moves by a fixed step whatever the machine's speed: ten rounds are half a
            // second of animation.
            FrameClock::instance().advance(0.05);
        }
    }

    FuzzOptions _o;
    JsonMutator _m;
    RecordedAnswers _seeds;
    ScriptedServer _server;
    // Declared after the server, so it is destroyed before it if finish was not reached.
    std::unique_ptr<Shell> _shell;
    bool _wide = false;
    bool _clean = false;
};

} // namespace

FuzzReport run_screen_fuzz(const FuzzOptions& options)
{
    Run run(options);
    run.start();
    QStringList screens;
    for (const ScreenEntry& entry : Screens::SCREENS())
        screens << entry.name;
    for (int i = 0; i < options.inputs; ++i) {
        const int n = options.first + i;
        // Screen and orientation follow from n, not from i, so an input run alone meets the same
        // ones. With ten screens, inputs 0 to 9 are portrait, 10 to 19 landscape, and 20 is
        // portrait again.
        const QString screen = screens[n % screens.size()];
        const bool wide = (n / screens.size()) % 2 == 1;
        if (options.log)
            options.log(QStringLiteral("input %1: %2%3 (heap %4 MB, resident %5 MB)")
                            .arg(n)
                            .arg(screen, wide ? QStringLiteral(", landscape") : QString())
                            .arg(heap_mb(), 0, 'f', 1)
                            .arg(resident_mb(), 0, 'f', 1));
        QElapsedTimer took;
        took.start();
        try {
            run.input(n, screen, wide);
        } catch (const std::exception& e) {
            run.report.findings << QStringLiteral("input %1 (%2): threw %3").arg(n).arg(screen, QString::fromUtf8(e.what()));
        } catch (...) {
            run.report.findings << QStringLiteral("input %1 (%2): threw").arg(n).arg(screen);
        }
        const double seconds = took.elapsed() / 1000.0;
        if (seconds > run.report.slowest_seconds) {
            run.report.slowest_seconds = seconds;
            run.report.slowest_input = QStringLiteral("%1 (%2)").arg(n).arg(screen);
        }
        if (seconds > options.slow_seconds)
            run.report.findings << QStringLiteral("input %1 (%2): took %3 s").arg(n).arg(screen).arg(seconds, 0, 'f', 1);
        ++run.report.inputs;
        // With 100 inputs this reads the heap after the eleventh; with fewer than ten, after the
        // first.
        if (i == options.inputs / 10)
            run.report.heap_warm_mb = heap_mb();
    }
    // Read before finish, while the shell still stands as it did at the warm reading, so the two
    // values can be compared.
    run.report.heap_end_mb = heap_mb();
    run.finish();
    return run.report;
}

} // namespace Fuzz
