// Parsing text from the server: nesting beyond a sane depth is refused
// before anything is built, whatever the brackets are made of.

#include "base/json.h"

#include <QTest>

namespace {

QByteArray nested(int depth, const QByteArray& open, const QByteArray& inner, const QByteArray& close)
{
    return open.repeated(depth) + inner + close.repeated(depth);
}

} // namespace

class JsonTest : public QObject {
    Q_OBJECT

private slots:
    void nesting_depth_is_limited_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        const int limit = json::MAX_DEPTH;
        QTest::newRow("arrays at the limit") << nested(limit, "[", "1", "]") << true;
        QTest::newRow("arrays one beyond") << nested(limit + 1, "[", "1", "]") << false;
        QTest::newRow("objects at the limit") << nested(limit, "{\"a\":", "1", "}") << true;
        QTest::newRow("objects one beyond") << nested(limit + 1, "{\"a\":", "1", "}") << false;
        // A key after a deep value makes the ordered map grow, which copies the
        // value recursively: this deep, the copy alone overflowed the stack.
        QTest::newRow("deep value before a sibling key")
            << "{\"x\":" + nested(100000, "[", "", "]") + ",\"y\":1}" << false;
        QTest::newRow("deep arrays") << nested(20000, "[", "", "]") << false;
        QTest::newRow("deep mixed") << nested(10000, "[{\"a\":", "0", "}]") << false;
        QTest::newRow("wide, not deep") << "[" + QByteArray("[],").repeated(20000) + "[]]" << true;
        QTest::newRow("brackets inside a string") << "{\"s\":\"" + QByteArray("[{").repeated(20000) + "\"}" << true;
        QTest::newRow("an escaped quote does not end the string")
            << "{\"s\":\"\\\"" + QByteArray("[").repeated(limit + 1) + "\"}" << true;
        QTest::newRow("an escaped backslash does not hide the closing quote")
            << "[\"\\\\\"," + nested(limit, "[", "", "]") + "]" << false;
        QTest::newRow("unclosed deep text") << QByteArray("[").repeated(20000) << false;
    }
    void nesting_depth_is_limited()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        const Json j = json::parse(text);
        QCOMPARE(!j.is_discarded(), accepted);
        // An object answer too deep to read is no object at all.
        if (text.startsWith('{'))
            QCOMPARE(json::parse_object(text).empty(), !accepted);
    }
};

QTEST_GUILESS_MAIN(JsonTest)
#include "json_test.moc"
