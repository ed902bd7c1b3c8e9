/*
 * Draws the tutorial quests as numbered panels under a progress bar and sends the claims for their
 * rewards. A server answer runs from load through _take into _quests and on to rebuild, and build
 * draws from _quests and _claiming. A press runs from the button made in _quest to claim, which
 * locks the id in _claiming until the answer comes; a success then calls load again. A quest
 * therefore turns claimed on screen through a fresh list, not through a change made here.
 */
#include "screens/community/missions.h"

#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "ui/ui.h"

#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace {

const QColor READY_FILL = Ui::rgba(0.12, 0.08, 0.25);

// What a quest's panel shows: equal values make equal panels.
Json quest_data(const Missions::Quest& q, int number, bool claiming)
{
    // Everything the panel draws from has to be in this array, the lock included: a value left out
    // could change without the data showing it. The id also stands for the task text, which is
    // looked up from it.
    return Json::array({q.id.toStdString(), q.done, q.claimed, q.reward, number, claiming});
}

} // namespace

QString Missions::list_path() { return QStringLiteral("/api/tutorial"); }

// An id "a/b" gives "/api/tutorial/a%2Fb/claim", so a slash in it cannot add a path segment. The
// encoded bytes are plain ASCII, which makes fromLatin1 lossless.
QString Missions::claim_path(const QString& quest_id)
{
    // The id is the server's text: encoded, it names one quest and nothing else.
    return QStringLiteral("/api/tutorial/%1/claim").arg(QString::fromLatin1(QUrl::toPercentEncoding(quest_id)));
}

Missions::Missions(QWidget* parent) : ScreenBase(parent)
{
    setObjectName(QStringLiteral("missions"));
    listen_state = false;
    load();
}

// ---- loading ---------------------------------------------------------------------------

void Missions::load()
{
    // With loads 1 and 2 under way, the answer to 1 is dropped even if it arrives last. It is also
    // dropped if 2 fails, and the held list then stays.
    const int seq = ++_seq;
    Api::instance().api_get(list_path(), this, [this, seq](ApiResult& result) { _take(seq, result); });
}

void Missions::_take(int seq, ApiResult& result)
{
    if (seq != _seq || !result.ok)
        return;
    _quests.clear();
    // Entries that are not objects are skipped before numbering, so the numbers on the panels run
    // without gaps.
    for (const Json& q : json::arr(result.data, "quests"))
        if (q.is_object())
            _quests.push_back({json::str(q, "id"), json::boolean(q, "done"), json::boolean(q, "claimed"),
                               json::obj(q, "reward")});
    rebuild();
}

// ---- the list --------------------------------------------------------------------------

void Missions::build()
{
    header(QStringLiteral("Missionen"), QStringLiteral("Erfülle die Aufgaben und hol dir Rohstoffe als Belohnung."));
    // True before the first answer as well as for an empty list; in both cases only the header
    // shows. _progress relies on this return, since it divides by the number of quests.
    if (_quests.empty())
        return;
    _progress();

    // The panels go into the grid, so target is switched for the loop and put back afterwards;
    // otherwise the "more" line would land among the panels. The QPointer turns null if the outer
    // widget is deleted meanwhile.
    const QPointer<QWidget> outer = target;
    target = grid(560.0);
    const size_t shown = std::min(_quests.size(), MAX_QUESTS);
    for (size_t i = 0; i < shown; ++i)
        _quest(_quests[i], int(i) + 1);
    target = outer;
    // With 203 quests, 200 panels are drawn and this line counts the other 3.
    if (_quests.size() > shown) {
        const QString more = QLatin1Char('+') + Ui::count_text(int64_t(_quests.size() - shown),
                                                               QStringLiteral("weitere Mission"),
                                                               QStringLiteral("weitere Missionen"));
        kept(QStringLiteral("more"), Json(more.toStdString()), [more] { return Ui::label(more, 20, Ui::MUTED); });
    }
}

void Missions::_progress()
{
    // A quest counts as finished only once its reward is collected.
    const qsizetype claimed =
        std::count_if(_quests.begin(), _quests.end(), [](const Quest& q) { return q.claimed; });
    // Counts the whole list, including quests beyond MAX_QUESTS that get no panel.
    const qsizetype all = qsizetype(_quests.size());
    kept(QStringLiteral("progress"), Json::array({claimed, all}), [claimed, all] {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("missions_progress"));
        auto* list = Ui::vbox(6);
        box->setLayout(list);
        // The casts keep the fraction: 3 of 12 gives 0.25, where integer division would give 0.
        Ui::ProgressBar* bar = Ui::progress(double(claimed) / double(all), Ui::ACCENT2, 14);
        bar->setObjectName(QStringLiteral("missions_bar"));
        list->addWidget(bar);
        Ui::Label* count = Ui::label(QStringLiteral("%1 von %2 abgeschlossen").arg(claimed).arg(all), 19, Ui::MUTED);
        count->setObjectName(QStringLiteral("missions_count"));
        list->addWidget(count);
        return box;
    });
}

void Missions::_quest(const Quest& quest, int number)
{
    // Fulfilled but not yet collected: the one state with its own panel fill. It stays true while
    // a claim is under way, because the lock does not change the quest itself.
    const bool ready = quest.done && !quest.claimed;
    const bool claiming = _claiming.contains(quest.id);
    // The quest is captured by value, since _take clears and refills _quests and a reference into
    // it would dangle.
    kept(QStringLiteral("quest"), quest_data(quest, number, claiming), [this, quest, number, ready, claiming] {
        Ui::Panel* panel = Ui::panel(ready ? READY_FILL : Ui::GLASS, 18, 16);
        panel->setObjectName(QStringLiteral("quest"));
        panel->setProperty("quest_id", quest.id);
        auto* row = Ui::hbox(14);
        panel->setLayout(row);

        // Claimed is tested before done, here and for the badge below, so a claimed quest looks
        // finished even if the server leaves done false.
        const QColor colour = quest.claimed ? Ui::GOOD : quest.done ? Ui::WARN : Ui::MUTED;
        Ui::Label* place = Ui::title(QString::number(number), 30, colour);
        place->setObjectName(QStringLiteral("quest_number"));
        place->setMinimumWidth(Ui::px(44));
        row->addWidget(place, 0, Qt::AlignVCenter);

        auto* texts = Ui::vbox(6);
        Ui::Label* task = Ui::label(tr_key(QStringLiteral("Q_") + quest.id), 21, quest.claimed ? Ui::MUTED : Ui::TEXT,
                                    Qt::AlignLeft, true);
        task->setObjectName(QStringLiteral("quest_task"));
        Ui::bold(task);
        texts->addWidget(task);
        texts->addWidget(Ui::cost_row(quest.reward, Json::object(), 18));
        row->addLayout(texts, 1);

        if (quest.claimed) {
            Ui::Badge* done = Ui::badge(QStringLiteral("erledigt"), Ui::GOOD);
            done->setObjectName(QStringLiteral("quest_done"));
            row->addWidget(done, 0, Qt::AlignVCenter);
        } else if (quest.done && !quest.id.isEmpty()) { // without an id there is nothing to claim
            Ui::Button* collect = Ui::button(QStringLiteral("Abholen"), QStringLiteral("good"), 60);
            collect->setObjectName(QStringLiteral("quest_claim"));
            // A rebuild during a claim makes the button anew, so the lock has to come from
            // _claiming and not from the old button's state.
            collect->setEnabled(!claiming);
            const QString id = quest.id;
            connect(collect, &QAbstractButton::clicked, this, [this, id, collect] {
                // Locks this button at once, as the rebuild that claim asks for runs only after
                // control is back in the event loop.
                collect->setEnabled(false);
                claim(id);
            });
            row->addWidget(collect, 0, Qt::AlignVCenter);
        }
        return panel;
    });
}

// ---- collecting ------------------------------------------------------------------------

void Missions::claim(const QString& quest_id)
{
    // The lock is per quest: a second press for the same id ends here, while another quest can be
    // claimed at the same time. If both succeed, _seq settles which of the two following lists is
    // taken.
    if (quest_id.isEmpty() || _claiming.contains(quest_id))
        return;
    _claiming.insert(quest_id);
    // The panel shows the lock from the next build on; the press that got
    // here may come from inside this build's widgets.
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    // The planet is read at the moment of the press, so switching planets before the answer does
    // not redirect the reward.
    const Json body{{"planetId", Game::instance().planet_id}};
    Game::instance().act(claim_path(quest_id), body, QStringLiteral("Belohnung erhalten!"), this,
                         [this, quest_id](bool ok) {
                             _claiming.remove(quest_id);
                             // The button is free again at once, whatever the answer and
                             // whether the list that follows a success arrives or not.
                             rebuild();
                             // After a failure the held list is still right: the quest stays done
                             // and unclaimed, and its button can be pressed again.
                             if (ok)
                                 load();
                         });
}
