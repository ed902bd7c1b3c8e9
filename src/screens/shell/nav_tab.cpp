/*
 * Draws one navigation tab by hand and binds digit keys to screens. The checked state drives the
 * look: paintEvent adds the accent box for it, and foreground picks the one colour that icon and
 * label share. add_number_keys works apart from the tabs, through shortcuts that check the focus
 * and open sheets at the moment of the key press.
 */
#include "screens/shell/nav_tab.h"

#include "ui/accessible.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

namespace {

constexpr double HEIGHT = 96.0;
constexpr double ICON = 40.0;
constexpr double LABEL = 17.0;

Ui::Box pressed_box()
{
    return Ui::box(Ui::at_alpha(Ui::ACCENT, 0.18), 16, 0, Ui::ACCENT, 1.5)
        .with_shadow(Ui::at_alpha(Ui::ACCENT, 0.35), 8);
}

bool typing()
{
    const QWidget* w = QApplication::focusWidget();
    if (!w)
        return false;
    // A combo box with a fixed list takes no free text, so digits still switch screens there.
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

} // namespace

void NavTab::add_number_keys(QWidget* shell, const std::vector<QString>& screens,
                             std::function<void(const QString&)> show)
{
    // Key_1 + i is a digit only up to i = 8, which is key 9; a tenth screen gets no key.
    for (size_t i = 0; i < screens.size() && i < 9; ++i) {
        auto* key = new QShortcut(QKeySequence(int(Qt::Key_1) + int(i)), shell);
        key->setContext(Qt::WindowShortcut);
        // Name and callback are copied into the lambda, as the caller's list may be gone when the
        // key is pressed.
        QObject::connect(key, &QShortcut::activated, shell, [screen = screens[i], show] {
            if (!typing() && !Overlay::instance().has_sheet())
                show(screen);
        });
    }
}

NavTab::NavTab(const QString& screen, const QString& icon, const QString& label, QWidget* parent)
    : QAbstractButton(parent), _screen(screen), _icon(icon)
{
    setObjectName(QStringLiteral("tab_") + screen);
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    // A reader hears a page tab, selected while its screen shows, not a
    // check box that is checked.
    Ui::read_as_tab(this);
    setAttribute(Qt::WA_Hover, true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(Ui::font(600, false, LABEL));
    // The label's length has no say in the width: the layout hands it out, and paintEvent shortens
    // a text that does not fit.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(Ui::px(HEIGHT));
}

QColor NavTab::foreground() const
{
    if (isChecked())
        return Ui::WHITE;
    if (underMouse())
        return Ui::TEXT;
    return Ui::MUTED;
}

QSize NavTab::sizeHint() const { return QSize(Ui::px(100), Ui::px(HEIGHT)); }
QSize NavTab::minimumSizeHint() const { return QSize(Ui::px(40), Ui::px(HEIGHT)); }

// The base class toggles a checkable button here on a click. The empty body leaves the state to
// setChecked, while clicked is still emitted.
void NavTab::nextCheckState() {}

void NavTab::keyPressEvent(QKeyEvent* e)
{
    if (!Ui::press_on_enter(this, e))
        QAbstractButton::keyPressEvent(e);
}

void NavTab::enterEvent(QEnterEvent* e)
{
    QAbstractButton::enterEvent(e);
    update();
}

void NavTab::leaveEvent(QEvent* e)
{
    QAbstractButton::leaveEvent(e);
    update();
}

//   ┌──────────────┐
//   │      10      │
//   │    [icon]    │  icon at most 40 units wide
//   │      6       │
//   │    label     │  size 17, cut off at the sides
//   │      10      │
//   └──────────────┘
void NavTab::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    if (isChecked()) {
        const Ui::Box b = pressed_box();
        Ui::paint_box(p, Ui::box_rect(rect(), b), b);
    }
    const QColor fg = foreground();
    const QFontMetrics fm(font());
    // The icon shrinks on a narrow tab: at one pixel per unit, a tab 36 wide gets an icon of 28.
    const double icon = std::min(Ui::pxf(ICON), width() - Ui::pxf(8));
    const double gap = Ui::pxf(6);
    const double block = icon + gap + fm.height();
    // Icon, gap and label are centred as one block. At one pixel per unit and a line height of 30,
    // 40 + 6 + 30 = 76 leaves 10 above in a height of 96.
    const double top = (height() - block) / 2.0;
    Ui::paint_icon(p, QRectF((width() - icon) / 2.0, top, icon, icon), _icon, fg);
    p.setFont(font());
    p.setPen(fg);
    const QRectF text_rect(Ui::pxf(2), top + icon + gap, width() - Ui::pxf(4), fm.height());
    p.drawText(text_rect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
               fm.elidedText(text(), Qt::ElideRight, int(text_rect.width())));
    if (Ui::shows_focus_ring(this))
        Ui::paint_focus_ring(p, rect(), Ui::pxf(16));
}
