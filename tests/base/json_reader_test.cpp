// The JSON reader: values handed on in the order their texts came, a long
// text parsed off the owner's thread, a short one at once; dropped texts
// reach nobody, and a reader may end with a parse under way.

#include "base/json_reader.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

constexpr int WAIT_MS = 30'000;

// A JSON array of `entries` small objects: many nodes, as a flood has.
QByteArray long_text(int entries = 200'000, int tag = 0)
{
    QByteArray out = "[";
    for (int i = 0; i < entries; ++i) {
        out += R"({"id":)" + QByteArray::number(i) + R"(,"tag":)" + QByteArray::number(tag) + "}";
        if (i + 1 < entries)
            out += ',';
    }
    return out + "]";
}

int tag_of(const Json& v)
{
    if (v.is_array() && !v.empty())
        return int(json::integer(v.front(), "tag", -1));
    return int(json::integer(v, "tag", -1));
}

} // namespace

class JsonReaderTest : public QObject {
    Q_OBJECT
private slots:
    void a_short_text_is_handed_on_before_read_returns()
    {
        JsonReader reader;
        int tag = -1;
        reader.read(R"({"tag": 7})", [&](Json& v) { tag = tag_of(v); });
        QCOMPARE(tag, 7);
        QCOMPARE(reader.waiting(), 0);
    }

    void values_come_in_the_order_their_texts_came_data()
    {
        // L a long text, S a short one, F a failure that only keeps its place.
        QTest::addColumn<QString>("steps");
        QTest::newRow("long, then short") << "LS";
        QTest::newRow("short, long, short") << "SLS";
        QTest::newRow("long, long, short, long") << "LLSL";
        QTest::newRow("a failure behind a long one") << "LFS";
    }
    void values_come_in_the_order_their_texts_came()
    {
        QFETCH(QString, steps);
        JsonReader reader;
        QList<int> order;
        for (int i = 0; i < steps.size(); ++i) {
            const auto note = [&order](Json& v) { order << tag_of(v); };
            if (steps[i] == QLatin1Char('L'))
                reader.read(long_text(100'000, i), note);
            else if (steps[i] == QLatin1Char('S'))
                reader.read(QByteArray(R"({"tag": )") + QByteArray::number(i) + "}", note);
            else
                reader.pass([&order, i](Json&) { order << i; });
        }
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), steps.size(), WAIT_MS);
        QList<int> expected;
        for (int i = 0; i < steps.size(); ++i)
            expected << i;
        QCOMPARE(order, expected);
        QCOMPARE(reader.waiting(), 0);
    }

    void a_long_text_is_parsed_off_this_thread()
    {
        JsonReader reader;
        const QByteArray text = long_text();
        QVERIFY(text.size() > JsonReader::INLINE_BYTES);
        size_t entries = 0;
        reader.read(text, [&](Json& v) { entries = v.size(); });
        QTRY_COMPARE_WITH_TIMEOUT(entries, size_t(200'000), WAIT_MS);
#if QT_CONFIG(thread)
        QCOMPARE(reader.largest_parsed_here(), qsizetype(0));
        // A short one after it is read in place, and counted.
        reader.read("[1]", [](Json&) {});
        QCOMPARE(reader.largest_parsed_here(), qsizetype(3));
#endif
    }

    void dropped_texts_reach_nobody()
    {
        JsonReader reader;
        int called = 0;
        reader.read(long_text(), [&](Json&) { ++called; });
        reader.read("{}", [&](Json&) { ++called; });
        QCOMPARE(reader.waiting(), 2);
        reader.drop();
        QCOMPARE(reader.waiting(), 0);
        // A text read after the drop is not held up by the one dropped.
        bool later = false;
        reader.read("{}", [&](Json&) { later = true; });
        QVERIFY(later);
        // Long enough for the dropped parse to have ended and posted back.
        int after = 0;
        reader.read(long_text(50'000), [&](Json&) { ++after; });
        QTRY_COMPARE_WITH_TIMEOUT(after, 1, WAIT_MS);
        QCOMPARE(called, 0);
    }

    void a_callback_that_drops_ends_the_delivery()
    {
        JsonReader reader;
        QList<int> order;
        reader.read(long_text(100'000, 0), [&](Json& v) {
            order << tag_of(v);
            reader.drop();
        });
        reader.read(R"({"tag": 1})", [&](Json& v) { order << tag_of(v); });
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 1, WAIT_MS);
        // Nothing is left to deliver, and what was posted has run.
        QTRY_COMPARE_WITH_TIMEOUT(reader.waiting(), 0, WAIT_MS);
        QCoreApplication::processEvents();
        QCOMPARE(order, QList<int>{0});
    }

    void a_reader_may_end_while_it_parses()
    {
        bool called = false;
        {
            auto reader = std::make_unique<JsonReader>();
            reader->read(long_text(400'000), [&](Json&) { called = true; });
            QCOMPARE(reader->waiting(), 1);
        }
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }
};

QTEST_GUILESS_MAIN(JsonReaderTest)
#include "json_reader_test.moc"
