#include "screens/screen_base.h"

#include "base/frame_clock.h"
#include "base/text_bounds.h"
#include "game/game.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {
const char* const COLUMNS = "grid_columns";
// Title and subtitle may be a server's text (an alliance's name and
// description): a wrapping label lays out all of it whenever it is
// measured, which took over a second for 10 MB. Far more than a header has
// room for.
constexpr int MAX_HEADER_CHARS = 2000;
}

ScreenBase::ScreenBase(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("screen"));
}

ScreenBase::~ScreenBase() = default;

void ScreenBase::setup(const Json&) {}
void ScreenBase::build() {}
void ScreenBase::tick_fast() {}

void ScreenBase::start()
{
    if (_started)
        return;
    _started = true;

    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSpacing(0);
    _make_column();

    Game& game = Game::instance();
    if (listen_state)
        connect(&game, &Game::changed, this, &ScreenBase::rebuild);
    connect(&game, &Game::layout_changed, this, &ScreenBase::relayout);
    _fast = new Ticker(FAST_TICK, this);
    connect(_fast, &Ticker::tick, this, &ScreenBase::_tick_fast);
    _fast->start();
    _slow = new Ticker(SLOW_TICK, this);
    connect(_slow, &Ticker::tick, this, &ScreenBase::_tick_slow);
    _slow->start();
    rebuild();
}

void ScreenBase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    start();
}

void ScreenBase::_make_column()
{
    const Cards::ScrollColumn column = Cards::scroll_column();
    scroll = column.scroll;
    col = column.list;
    target = col;
    layout()->addWidget(scroll);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ScreenBase::_note_scroll);
}

void ScreenBase::_note_scroll()
{
    const QScrollBar* bar = scroll->verticalScrollBar();
    const int height = scroll->widget()->height();
    _scroll_share = height > 0 ? double(bar->value()) / height : 0.0;
    _scroll_at_end = bar->maximum() > 0 && bar->value() >= bar->maximum();
}

void ScreenBase::relayout()
{
    if (!col)
        return;
    // Every size was made for the old layout: nothing of the last build is kept.
    _pool.clear();
    _kept_last.clear();
    _kept_now.clear();
    // Without a state to build from, what is shown stays until one comes.
    if (listen_state && !Game::instance().has_state())
        return;
    const double share = _scroll_share;
    const bool at_end = _scroll_at_end;
    // The column's own margins and gaps are sizes too. Deferred, like any
    // widget a build drops: the call may come from inside one of them.
    QScrollArea* old = scroll;
    old->verticalScrollBar()->disconnect(this);
    layout()->removeWidget(old);
    old->hide();
    old->deleteLater();
    _make_column();
    // In place now, not on the next pass of the event loop, so the build is
    // laid out at its size.
    scroll->show();
    layout()->activate();
    rebuild();
    // A build that is not in sight yet is laid out by its show, at the top.
    if (!col->isVisible())
        return;
    QScrollBar* bar = scroll->verticalScrollBar();
    bar->setValue(at_end ? bar->maximum() : int(std::lround(share * scroll->widget()->height())));
    _note_scroll();
}

void ScreenBase::rebuild()
{
    if (!col)
        return;
    if (listen_state && !Game::instance().has_state())
        return;
    QScrollBar* bar = scroll->verticalScrollBar();
    const int position = bar->value();
    cost_refs.clear();
    progress_refs.clear();
    target = col;
    _pool.begin();
    _kept_last = std::move(_kept_now);
    _kept_now.clear();
    {
        const Reuse::Scope building(_pool);
        build();
        _pool.finish();
    }
    target = col;

    // Laid out now, so the bar knows the new content before anything is
    // painted and the position comes back in the same paint (clamped). A
    // first build, still being shown, is laid out by the show.
    if (!col->isVisible())
        return;
    // Each pass lays out one level (column, scrolled content, scroll area);
    // a request posted by one pass waits for the next.
    for (int level = 0; level < 3; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (bar->value() != position)
        bar->setValue(position);
    _note_scroll();
}

QWidget* ScreenBase::add(QWidget* widget)
{
    if (!widget)
        return widget;
    QWidget* into = target ? target.data() : col;
    if (!into)
        return widget;
    if (qobject_cast<QGridLayout*>(into->layout()))
        return grid_add(into, widget);
    if (Reuse::Pool* pool = Reuse::current()) {
        pool->put(into, widget);
        return widget;
    }
    if (into->layout())
        into->layout()->addWidget(widget);
    else
        widget->setParent(into);
    return widget;
}

QWidget* ScreenBase::grid(double min_column_width, double gap)
{
    const int columns = Ui::columns(min_column_width);
    const int spacing = Ui::px(gap);
    // By place, while it has the same columns and gaps.
    const QString key = Reuse::place(QStringLiteral("grid:%1:%2").arg(columns).arg(spacing));
    auto* g = Reuse::reuse<QWidget>(key, [columns, spacing] {
        const Reuse::Suspend own_parts;
        auto* made = new QWidget;
        made->setObjectName(QStringLiteral("grid"));
        auto* layout = new QGridLayout(made);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setHorizontalSpacing(spacing);
        layout->setVerticalSpacing(spacing);
        for (int c = 0; c < columns; ++c)
            layout->setColumnStretch(c, 1);
        made->setProperty(COLUMNS, columns);
        made->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return made;
    });
    add(g);
    return g;
}

QWidget* ScreenBase::grid_add(QWidget* grid, QWidget* widget)
{
    if (!grid || !widget)
        return widget;
    auto* layout = qobject_cast<QGridLayout*>(grid->layout());
    if (!layout)
        return widget;
    widget->setSizePolicy(QSizePolicy::Expanding, widget->sizePolicy().verticalPolicy());
    if (Reuse::Pool* pool = Reuse::current()) {
        pool->put(grid, widget);
        return widget;
    }
    const int columns = std::max(1, grid->property(COLUMNS).toInt());
    const int n = layout->count();
    layout->addWidget(widget, n / columns, n % columns);
    return widget;
}

void ScreenBase::header(const QString& full_text, const QString& full_subtitle)
{
    const QString text = Ui::cut_text(full_text, MAX_HEADER_CHARS);
    const QString subtitle = Ui::cut_text(full_subtitle, MAX_HEADER_CHARS);
    auto* head = Reuse::reuse<QWidget>(Reuse::place(QStringLiteral("header")), [] {
        const Reuse::Suspend own_parts;
        auto* made = new QWidget;
        made->setObjectName(QStringLiteral("header"));
        auto* list = Ui::vbox(2);
        made->setLayout(list);
        Ui::Label* title = Ui::label(QString(), 32, Ui::TEXT, Qt::AlignLeft, true);
        title->setObjectName(QStringLiteral("header_title"));
        title->setFont(Ui::font(700, true, 32));
        list->addWidget(title);
        return made;
    });
    auto* title = head->findChild<Ui::Label*>(QStringLiteral("header_title"));
    if (title->text() != text)
        title->setText(text);
    auto* sub = head->findChild<Ui::Label*>(QStringLiteral("header_subtitle"));
    if (subtitle.isEmpty()) {
        delete sub;
    } else if (!sub) {
        const Reuse::Suspend own_parts;
        sub = Ui::label(subtitle, 20, Ui::MUTED, Qt::AlignLeft, true);
        sub->setObjectName(QStringLiteral("header_subtitle"));
        head->layout()->addWidget(sub);
    } else if (sub->text() != subtitle) {
        sub->setText(subtitle);
    }
    add(head);
}

QWidget* ScreenBase::list_panel(const QColor& fill, double gap)
{
    const Ui::Box box = Ui::panel_box(fill);
    const int spacing = Ui::px(gap);
    auto* panel = Reuse::reuse<Ui::Panel>(Reuse::place(QStringLiteral("list_panel")), [&box] {
        const Reuse::Suspend own_parts;
        auto* made = new Ui::Panel(box);
        made->setLayout(Ui::vbox(0));
        return made;
    });
    if (!(panel->box() == box))
        panel->set_box(box);
    panel->layout()->setSpacing(spacing);
    add(panel);
    return panel;
}

QWidget* ScreenBase::kept(const QString& kind, Json data, const std::function<QWidget*()>& make)
{
    Reuse::Pool* pool = Reuse::current();
    const QString key = pool ? pool->place(QStringLiteral("kept:") + kind) : QString();
    if (pool) {
        QWidget* last = pool->take(key);
        const auto it = _kept_last.find(key);
        if (last && it != _kept_last.end() && it->data == data) {
            pool->keep(last);
            cost_refs.insert(cost_refs.end(), it->cards.begin(), it->cards.end());
            progress_refs.insert(progress_refs.end(), it->progress.begin(), it->progress.end());
            // A place is asked for once a build: the last build's entry moves on, it is not copied.
            _kept_now.insert(key, std::move(*it));
            _kept_last.erase(it);
            return add(last);
        }
        // A widget taken and not kept goes with the end of the build.
    }
    const size_t cards_before = cost_refs.size();
    const size_t progress_before = progress_refs.size();
    QWidget* made = nullptr;
    {
        const Reuse::Suspend own_parts;
        made = make();
    }
    if (!made)
        return nullptr;
    if (pool) {
        Reuse::set_key(made, key);
        pool->keep(made);
        Kept record{std::move(data),
                    {cost_refs.begin() + std::ptrdiff_t(cards_before), cost_refs.end()},
                    {progress_refs.begin() + std::ptrdiff_t(progress_before), progress_refs.end()}};
        _kept_now.insert(key, std::move(record));
    }
    return add(made);
}

void ScreenBase::_tick_fast()
{
    // Copies: tick_fast may rebuild and replace the lists.
    const std::vector<Cards::Progress> rows = progress_refs;
    for (const Cards::Progress& row : rows)
        if (row && row->bar)
            Cards::tick_progress(row);
    tick_fast();
}

void ScreenBase::_tick_slow()
{
    const std::vector<Cards::Card> cards = cost_refs;
    for (const Cards::Card& card : cards)
        if (card)
            Cards::refresh_cost(card, card->cost.value_or(PlanetState::ResourceSet{}), card->block);
}
