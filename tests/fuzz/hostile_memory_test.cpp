// Hostile states do not make the client grow: a thousand planet states with
// mutated records, names that are no icon and long texts that are never the
// same, each shown on the screens built from the planet state and painted,
// leave the heap where it was after the first few hundred, give or take
// what the bounded caches hold.

#include "heap_use.h"
#include "json_mutator.h"
#include "layout_scope.h"
#include "test_env.h"

#include "base/frame_clock.h"
#include "game/game.h"
#include "screens/screen_base.h"
#include "screens/shell/shell.h"
#include "ui/icon_view.h"
#include "ui/label.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QFile>
#include <QtTest>

#include <algorithm>
#include <memory>

using Fuzz::heap_mb;
using Fuzz::resident_mb;

namespace {

using TestEnv::fixture;

// A text of `n` characters that no other state sends.
std::string unique_text(int state, int n, char fill)
{
    std::string s = std::to_string(state) + "-";
    s.append(size_t(std::max(0, n - int(s.size()))), fill);
    return s;
}

// The full state, mutated, with names no state sent before where the
// client looks up icons and measures texts.
Json hostile_state(const Json& full, int n)
{
    Fuzz::JsonMutator m(9000 + uint64_t(n));
    Json state = m.mutate(full, 3);
    if (!state.is_object())
        state = full;
    state["planet"] = full.value("planet", Json::object());
    state["planet"]["name"] = unique_text(n, 2'000 + m.below(2'000), 'N');
    for (const char* list : {"buildings", "researchItems", "ships", "defense"}) {
        Json items = full.value(list, Json::array());
        if (!items.is_array() || items.empty())
            continue;
        Json& item = items[size_t(m.below(int(items.size())))];
        if (item.is_object())
            item["type"] = unique_text(n, 100'000, 'T');
        state[list] = items;
    }
    if (Json& queue = state["buildQueue"]; queue.is_array() && !queue.empty() && queue[0].is_object())
        queue[0]["building"] = unique_text(n, 100'000, 'Q');
    return state;
}

} // namespace

class HostileMemoryTest : public QObject {
    Q_OBJECT
private slots:
    void names_that_are_no_icon_are_kept_nowhere()
    {
        QVERIFY(Ui::icon(QStringLiteral("res_ore")) != nullptr);
        const double before = heap_mb();
        for (int n = 0; n < 100; ++n) {
            const QString name = QString::fromStdString(unique_text(n, 100'000, 'T'));
            QVERIFY(Ui::icon(name) == nullptr);
            std::unique_ptr<Ui::IconView> view(Ui::icon_rect(name, 72));
            QVERIFY(view->is_empty());
        }
        // Each name alone is 200 kB.
        QVERIFY2(heap_mb() - before < 1.0, qPrintable(QStringLiteral("%1 MB kept").arg(heap_mb() - before)));
    }

    void measured_texts_are_kept_within_a_bound()
    {
        const double before = heap_mb();
        for (const int length : {500, 3'000}) {
            for (int n = 0; n < 1'500; ++n) {
                QString text = QString::number(n) + QLatin1Char(' ');
                while (text.size() < length)
                    text += QStringLiteral("Wort ");
                Ui::Label label(text);
                label.setWordWrap(true);
                label.heightForWidth(300);
                label.sizeHint();
            }
        }
        // Kept without a bound, the 3 000-character texts alone are 18 MB.
        QVERIFY2(heap_mb() - before < 3.0, qPrintable(QStringLiteral("%1 MB kept").arg(heap_mb() - before)));
    }

    void hostile_states_leave_the_heap_flat()
    {
        // QUELVARN_MEMORY_STATES: fewer for a quick look, more for a long one.
        const int asked = qEnvironmentVariableIntValue("QUELVARN_MEMORY_STATES");
        const int states = asked >= 40 ? asked : 1000;
        const int quarter = states / 4;
        TestEnv::reset_client();
        LayoutScope layout(QSize(720, 1280));
        const Json full = fixture(QStringLiteral("planet_full.json"));
        QVERIFY(full.is_object() && !full.empty());
        Game::instance()._apply(full);
        auto shell = std::make_unique<Shell>();
        shell->resize(720, 1280);
        Overlay::instance().set_host(shell.get());
        shell->show();
        const QStringList screens = {"overview", "buildings", "research", "shipyard", "fleet"};

        // Heap after each state; compared between the second quarter (caches
        // warm) and the last.
        std::vector<double> heap;
        for (int n = 0; n < states; ++n) {
            if (n % 3 == 0)
                shell->show_screen(screens[(n / 3) % screens.size()]);
            Json state = hostile_state(full, n);
            try {
                Game::instance()._apply(std::move(state));
            } catch (const std::exception& e) {
                QFAIL(qPrintable(QStringLiteral("state %1 threw %2").arg(n).arg(QString::fromUtf8(e.what()))));
            }
            FrameClock::instance().advance(0.3);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            shell->grab();
            heap.push_back(heap_mb());
            if (n % 100 == 0)
                qInfo("state %d: heap %.1f MB, resident %.1f MB", n, heap.back(), resident_mb());
        }
        const auto median = [&heap](int from, int to) {
            std::vector<double> part(heap.begin() + from, heap.begin() + to);
            std::nth_element(part.begin(), part.begin() + part.size() / 2, part.end());
            return part[part.size() / 2];
        };
        const double warm = median(quarter, 2 * quarter);
        const double last = median(states - quarter, states);
        qInfo("heap: %.1f MB in the second quarter, %.1f MB in the last (%+.2f MB over %d states)", warm, last,
              last - warm, 2 * quarter);
        QVERIFY2(last - warm < 4.0, qPrintable(QStringLiteral("grew by %1 MB").arg(last - warm)));

        Overlay::instance().set_host(nullptr);
        shell.reset();
        Game::instance().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(HostileMemoryTest)
#include "hostile_memory_test.moc"
