// The spinner's text: amounts grouped in thousands with points as every
// other amount of the client, typed numbers read with or without the points,
// and typing that is left as typed until it ends.

#include "ui/ui.h"

#include <QLineEdit>
#include <QTest>
#include <QValidator>

#include <limits>
#include <memory>

namespace {

// Checks a spin box from two sides: the text it shows for a given value, and the value it takes
// from typed keys. The table-driven tests build a box, feed it one row, and compare value and text
// together, so a right number with wrong points still fails. Tests that type need a shown, active
// window, which is made before each test and destroyed after it. Tests that only read the text or
// ask the validator do without one.
constexpr int INT_TOP = std::numeric_limits<int>::max();

QLineEdit* edit_of(const Ui::SpinBox* spin) { return spin->findChild<QLineEdit*>(); }

// Types as the player does: everything selected, the text, then Enter.
void type_into(Ui::SpinBox* spin, const QString& text)
{
    spin->setFocus(Qt::TabFocusReason);
    // With the old amount selected, the first key replaces it; otherwise the keys would be
    // inserted into the text already there.
    spin->selectAll();
    QTest::keyClicks(spin, text);
    QTest::keyClick(spin, Qt::Key_Return);
}

} // namespace

class SpinBoxTextTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;

    Ui::SpinBox* spin_in_window(int minimum, int maximum, int step, int value)
    {
        // The window owns the box after setParent, so callers must not delete it, and the pointer
        // is dead once cleanup has run. setParent also hides a widget, so show has to come after
        // it.
        Ui::SpinBox* spin = Ui::spin_box(minimum, maximum, step, value);
        spin->setParent(window.get());
        spin->show();
        return spin;
    }

private slots:
    void initTestCase()
    {
        Ui::load_fonts();
        Ui::make_theme();
    }
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(400, 200);
        window->show();
        window->activateWindow();
        // Keyboard focus only takes hold in an active window; if this fails, the test function is
        // skipped.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup() { window.reset(); }

    void value_is_shown_grouped_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << 0 << 0 << "0";
        QTest::newRow("below a thousand") << 0 << 999 << "999";
        QTest::newRow("a thousand") << 0 << 1000 << "1.000";
        QTest::newRow("five digits") << 0 << 12345 << "12.345";
        QTest::newRow("millions") << 0 << 1234567 << "1.234.567";
        QTest::newRow("the largest") << 0 << INT_TOP << "2.147.483.647";
        // The minimum has to lie below the value here, as a range starting at 0 could not hold
        // -1234.
        QTest::newRow("negative") << -5000 << -1234 << "-1.234";
        QTest::newRow("a system number") << 1 << 44 << "44";
    }
    void value_is_shown_grouped()
    {
        QFETCH(int, minimum);
        QFETCH(int, value);
        QFETCH(QString, shown);
        // This box never gets a parent, so the unique_ptr is its only owner.
        std::unique_ptr<Ui::SpinBox> spin(Ui::spin_box(minimum, INT_TOP, 1, value));
        QCOMPARE(spin->value(), value);
        QCOMPARE(spin->text(), shown);
    }

    void typed_amount_is_read_with_or_without_points_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain digits") << 1 << "1000" << 1000 << "1.000";
        QTest::newRow("with the point") << 1 << "1.000" << 1000 << "1.000";
        QTest::newRow("two groups") << 1 << "1.234.567" << 1234567 << "1.234.567";
        QTest::newRow("a point out of place is still only a group mark") << 1 << "12.34" << 1234 << "1.234";
        QTest::newRow("small") << 1 << "44" << 44 << "44";
        // 1300 is 2.6 steps of 500, and the nearest whole step is 3, giving 1500.
        QTest::newRow("snapped to the step") << 500 << "1.300" << 1500 << "1.500";
        QTest::newRow("above the maximum") << 1 << "9.999.999" << 5000000 << "5.000.000";
        // The x and y are refused one key at a time while the digits around them stay, leaving 1,
        // 0, 0.
        QTest::newRow("letters are not taken") << 1 << "1x0y0" << 100 << "100";
        QTest::newRow("a comma is no group mark") << 1 << "2,5" << 25 << "25";
    }
    void typed_amount_is_read_with_or_without_points()
    {
        QFETCH(int, step);
        QFETCH(QString, typed);
        QFETCH(int, value);
        QFETCH(QString, shown);
        // The start value, 7 or 3500, matches no expected result, so a box that ignored the typing
        // would fail.
        Ui::SpinBox* spin = spin_in_window(0, 5000000, step, 7 * step);
        type_into(spin, typed);
        QCOMPARE(spin->value(), value);
        QCOMPARE(spin->text(), shown);
    }

    void half_typed_text_is_kept_as_typed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::newRow("empty") << "" << int(QValidator::Intermediate);
        QTest::newRow("a lone point") << "." << int(QValidator::Intermediate);
        QTest::newRow("a sign") << "-" << int(QValidator::Intermediate);
        QTest::newRow("digits and points") << "12.3" << int(QValidator::Acceptable);
        QTest::newRow("a letter") << "12a" << int(QValidator::Invalid);
    }
    void half_typed_text_is_kept_as_typed()
    {
        QFETCH(QString, text);
        QFETCH(int, state);
        std::unique_ptr<Ui::SpinBox> spin(Ui::spin_box(0, 100000, 1, 0));
        const QValidator* validator = edit_of(spin.get())->validator();
        QVERIFY(validator);
        QString input = text;
        int pos = int(input.size());
        // validate takes the text by reference and may rewrite it, hence the copy and the
        // comparison with the original afterwards.
        QCOMPARE(int(validator->validate(input, pos)), state);
        QCOMPARE(input, text);
    }

    // The text is regrouped only when typing ends, so the cursor never jumps
    // under the player's fingers; after Enter the whole amount is selected,
    // so the next typing replaces it.
    void typing_is_regrouped_only_when_it_ends()
    {
        Ui::SpinBox* spin = spin_in_window(0, 5000000, 1, 12345);
        QLineEdit* edit = edit_of(spin);
        spin->setFocus(Qt::TabFocusReason);
        // This must follow setFocus: placing the cursor drops any selection, so the 6 is inserted
        // instead of replacing the amount.
        edit->setCursorPosition(2); // "12|.345"
        QTest::keyClick(spin, Qt::Key_6);
        QCOMPARE(edit->text(), QStringLiteral("126.345"));
        QCOMPARE(edit->cursorPosition(), 3);
        // The cursor stands at "126|.345", so Delete leaves 126345 and the 0 then makes 1260345.
        QTest::keyClick(spin, Qt::Key_Delete); // the point goes
        QTest::keyClicks(spin, QStringLiteral("0"));
        QCOMPARE(edit->text(), QStringLiteral("1260345"));
        // The text already reads as a full number, yet the value holds until Return.
        QCOMPARE(spin->value(), 12345);
        QTest::keyClick(spin, Qt::Key_Return);
        QCOMPARE(spin->value(), 1260345);
        QCOMPARE(edit->text(), QStringLiteral("1.260.345"));
        QCOMPARE(edit->selectedText(), edit->text());
        // No selectAll here: the typing relies on the selection Return left behind.
        QTest::keyClicks(spin, QStringLiteral("2.000"));
        QTest::keyClick(spin, Qt::Key_Return);
        QCOMPARE(spin->value(), 2000);

        // Leaving the field takes what was typed, too.
        QTest::keyClicks(spin, QStringLiteral("3000"));
        spin->clearFocus();
        QCOMPARE(spin->value(), 3000);
        QCOMPARE(spin->text(), QStringLiteral("3.000"));

        // A step from the keyboard shows the grouped value at once.
        spin->set_value(999);
        // clearFocus took the focus away above. Stepping from 999 to 1000 crosses into the first
        // grouped amount, so a missing regroup would show.
        spin->setFocus(Qt::TabFocusReason);
        QTest::keyClick(spin, Qt::Key_Up);
        QCOMPARE(spin->value(), 1000);
        QCOMPARE(spin->text(), QStringLiteral("1.000"));
    }
};

QTEST_MAIN(SpinBoxTextTest)
#include "spin_box_text_test.moc"
