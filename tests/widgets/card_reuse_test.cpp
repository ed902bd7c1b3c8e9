// What a card owns comes back to that card in the next build, and a widget
// given up in a build is never handed out again: the next card of the same
// build would show it, and then it would vanish from that card.

#include "game/game.h"
#include "test_env.h"
#include "ui/panel.h"
#include "ui/reuse.h"
#include "widgets/cards.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

Json effect(double energy) { return Json{{"energy", energy}}; }

// One build of cards, each with its effect (none where the value is null),
// into `column`; the cards by type id.
std::vector<Cards::Card> build(Reuse::Pool& pool, QWidget* column,
                               const std::vector<std::pair<QString, Json>>& cards)
{
    std::vector<Cards::Card> out;
    const Reuse::Scope building(pool);
    pool.begin();
    for (const auto& [type, e] : cards) {
        QWidget* extra = e.is_null() ? nullptr : Cards::effect_row(e, 2, type);
        Cards::Card card = Cards::item_card(type, type, QString(), QString(), Json::object(),
                                            QStringLiteral("Ausbauen"), {}, extra);
        pool.put(column, card->panel);
        out.push_back(card);
    }
    pool.finish();
    return out;
}

QStringList effect_texts(const Cards::Card& card)
{
    QStringList out;
    for (const QLabel* l : card->panel->findChildren<QLabel*>(QStringLiteral("effect_text")))
        if (l->isVisibleTo(card->panel))
            out << l->text();
    return out;
}

} // namespace

class CardReuseTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        TestEnv::reset_client();
        Game::instance()._apply(Json{{"planet", {{"id", 1}}}});
    }
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Game::instance().reset();
    }

    void an_effect_row_stays_with_its_card_when_an_earlier_card_loses_its_own()
    {
        QWidget column;
        column.setLayout(new QVBoxLayout);
        Reuse::Pool pool;
        const auto first = build(pool, &column, {{"solarPlant", effect(51)}, {"fusionReactor", effect(52)}});
        QPointer<QWidget> fusion_row = first[1]->panel->findChild<QWidget*>(QStringLiteral("effect_row"));
        QVERIFY(fusion_row);

        // Same entries, so by place the solar plant's row would fit the reactor.
        const auto second = build(pool, &column, {{"solarPlant", nullptr}, {"fusionReactor", effect(52)}});
        QCOMPARE(second[1]->panel, first[1]->panel);
        QCOMPARE(second[1]->panel->findChild<QWidget*>(QStringLiteral("effect_row")), fusion_row.data());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(effect_texts(second[0]), QStringList());
        QCOMPARE(effect_texts(second[1]), QStringList({QStringLiteral("+52 Energie")}));
    }

    void a_discarded_widget_is_never_handed_out_again()
    {
        QWidget column;
        column.setLayout(new QVBoxLayout);
        Reuse::Pool pool;
        QPointer<QWidget> made;
        {
            const Reuse::Scope building(pool);
            pool.begin();
            made = Reuse::reuse<QWidget>(QStringLiteral("part"), [] { return new QWidget; });
            pool.put(&column, made);
            pool.finish();
        }
        {
            const Reuse::Scope building(pool);
            pool.begin();
            // Given up early in the build, asked for later in the same build.
            Reuse::discard(made);
            QVERIFY(Reuse::discarded(made));
            QWidget* again = Reuse::reuse<QWidget>(QStringLiteral("part"), [] { return new QWidget; });
            QVERIFY(again != made.data());
            pool.put(&column, again);
            pool.finish();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!made);
        QCOMPARE(column.layout()->count(), 1);
    }
};

QTEST_MAIN(CardReuseTest)
#include "card_reuse_test.moc"
