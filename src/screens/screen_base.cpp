#include "screens/screen_base.h"

#include "core/frame_clock.h"
#include "core/game.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
const char* const COLUMNS = "grid_columns";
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
    const Cards::ScrollColumn column = Cards::scroll_column();
    scroll = column.scroll;
    col = column.list;
    target = col;
    fill->addWidget(scroll);

    Game& game = Game::instance();
    if (listen_state)
        connect(&game, &Game::changed, this, &ScreenBase::rebuild);
    connect(&game, &Game::layout_changed, this, &ScreenBase::rebuild);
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

void ScreenBase::rebuild()
{
    if (!col)
        return;
    if (listen_state && !Game::instance().has_state())
        return;
    // A second rebuild before the position came back must not take the
    // squeezed bar of the half-laid-out column for the player's place.
    const int position = _restore_to.value_or(scroll->verticalScrollBar()->value());
    _restore_to = position;
    _clear_column();
    cost_refs.clear();
    progress_refs.clear();
    target = col;
    build();

    // The new content has its height only once laid out; the bar clamps the
    // old position to it.
    disconnect(_restore);
    _restore = connect(&FrameClock::instance(), &FrameClock::frame, this, [this, position](double) {
        disconnect(_restore);
        _restore_to.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (scroll)
            scroll->verticalScrollBar()->setValue(position);
    });
    FrameClock::instance().request_frame();
}

void ScreenBase::_clear_column()
{
    // Deferred: a rebuild may be started by a widget of the old column
    // (a tab, a filter) while it is still in its own signal.
    QLayout* list = col->layout();
    while (QLayoutItem* item = list->takeAt(0))
        delete item;
    for (QWidget* old : col->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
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
    if (into->layout())
        into->layout()->addWidget(widget);
    else
        widget->setParent(into);
    return widget;
}

QWidget* ScreenBase::grid(double min_column_width, double gap)
{
    auto* g = new QWidget;
    g->setObjectName(QStringLiteral("grid"));
    auto* layout = new QGridLayout(g);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(Ui::px(gap));
    layout->setVerticalSpacing(Ui::px(gap));
    const int columns = Ui::columns(min_column_width);
    for (int c = 0; c < columns; ++c)
        layout->setColumnStretch(c, 1);
    g->setProperty(COLUMNS, columns);
    g->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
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
    const int columns = std::max(1, grid->property(COLUMNS).toInt());
    const int n = layout->count();
    widget->setSizePolicy(QSizePolicy::Expanding, widget->sizePolicy().verticalPolicy());
    layout->addWidget(widget, n / columns, n % columns);
    return widget;
}

void ScreenBase::header(const QString& text, const QString& subtitle)
{
    auto* head = new QWidget;
    head->setObjectName(QStringLiteral("header"));
    auto* list = Ui::vbox(2);
    head->setLayout(list);
    Ui::Label* title = Ui::label(text, 32, Ui::TEXT, Qt::AlignLeft, true);
    title->setFont(Ui::font(700, true, 32));
    list->addWidget(title);
    if (!subtitle.isEmpty())
        list->addWidget(Ui::label(subtitle, 20, Ui::MUTED, Qt::AlignLeft, true));
    add(head);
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
