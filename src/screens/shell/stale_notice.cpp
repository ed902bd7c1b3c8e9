#include "screens/shell/stale_notice.h"

#include "base/frame_clock.h"
#include "base/ticker.h"
#include "game/api.h"
#include "game/game.h"
#include "ui/ui.h"

#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace {

// Units between the line and the bottom of the content area, and at least
// beside it.
constexpr double BOTTOM_GAP = 12.0;
constexpr double SIDE_GAP = 14.0;

Ui::Box notice_box()
{
    return Ui::box(Ui::at_alpha(Ui::BG, 0.88), 14, 6, Ui::at_alpha(Ui::WARN, 0.35), 1).with_margin(QMarginsF(14, 6, 14, 6));
}

} // namespace

StaleNotice::StaleNotice(QWidget* parent, std::function<QRect()> area)
    : Ui::Panel(notice_box(), parent), _area(std::move(area))
{
    setObjectName(QStringLiteral("stale_notice"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = Ui::hbox(0);
    setLayout(row);
    _label = Ui::label(QString(), 17, Ui::WARN, Qt::AlignCenter);
    _label->setObjectName(QStringLiteral("stale_text"));
    row->addWidget(_label);
    hide();
    if (parent)
        parent->installEventFilter(this);
    _ticker = new Ticker(CHECK_SECONDS, this);
    connect(_ticker, &Ticker::tick, this, &StaleNotice::_check);
    _ticker->start();
}

QString StaleNotice::text() const { return isHidden() ? QString() : _label->text(); }

void StaleNotice::_check()
{
    const Game& game = Game::instance();
    const Api& api = Api::instance();
    const bool channel_down = api.live_wanted() && !api.live_open();
    const bool trouble = game.has_state() && (channel_down || game.refresh_failed());
    if (!trouble) {
        _since = -1.0;
        if (!isHidden())
            hide();
        return;
    }
    const double now = FrameClock::instance().monotonic();
    if (_since < 0.0)
        _since = now;
    if (now - _since <= GRACE_SECONDS)
        return;
    const QString text = QStringLiteral("Verbindung unterbrochen – Stand von %1").arg(Ui::clock(game.fetched_at()));
    // Only a new text or a first showing costs anything; the other ticks look and leave.
    if (_label->text() != text || isHidden()) {
        _label->setText(text);
        show();
        raise();
        _place();
    }
}

void StaleNotice::_place()
{
    if (isHidden() || !_area)
        return;
    const QRect area = _area();
    if (area.isEmpty())
        return;
    const QSize hint = sizeHint();
    const int width = std::min(hint.width(), std::max(0, area.width() - 2 * Ui::px(SIDE_GAP)));
    const QRect at(area.center().x() - width / 2, area.bottom() + 1 - Ui::px(BOTTOM_GAP) - hint.height(), width,
                   hint.height());
    if (geometry() != at)
        setGeometry(at);
}

bool StaleNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        // The parent lays its children out after its filters have run, and a
        // frame built anew lands above the line: both are set right afterwards.
        if (event->type() == QEvent::Resize)
            QMetaObject::invokeMethod(this, &StaleNotice::_place, Qt::QueuedConnection);
        else if (event->type() == QEvent::ChildAdded && !isHidden())
            QMetaObject::invokeMethod(this, [this] { raise(); _place(); }, Qt::QueuedConnection);
    }
    return Ui::Panel::eventFilter(watched, event);
}
