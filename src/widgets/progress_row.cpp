/*
 * Builds a row of icon, caption, time left and bar once, then refills it in place. The constructor
 * shares the root, bar and time label through _ref; set() puts the new times there, touches the
 * icon, caption and colours only where they changed, and leaves the bar's position and the time
 * text to Cards::tick_progress.
 */
#include "widgets/progress_row.h"

#include "ui/reuse.h"
#include "ui/ui.h"

ProgressRow::ProgressRow()
{
    const Reuse::Suspend own_parts;
    setObjectName(QStringLiteral("progress_row"));
    _ref = std::make_shared<Cards::ProgressRef>();
    auto* list = Ui::vbox(6);
    setLayout(list);
    auto* line = Ui::hbox(12);
    _icon = Ui::icon_rect(QString(), 52);
    line->addWidget(_icon, 0, Qt::AlignVCenter);
    auto* column = Ui::vbox(4);
    auto* top = Ui::hbox(8);
    _caption = Ui::bold(Ui::label(QString(), 22), 600);
    // One line that is cut off at its end instead of widening its row.
    _caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _caption->setMinimumWidth(0);
    top->addWidget(_caption, 1);
    _remain = Ui::label(QString(), 21);
    Ui::bold(_remain, 700);
    _remain->setObjectName(QStringLiteral("progress_remain"));
    top->addWidget(_remain, 0);
    column->addLayout(top);
    Ui::ProgressBar* bar = Ui::progress(0.0, Ui::ACCENT, 10);
    column->addWidget(bar);
    line->addLayout(column, 1);
    list->addLayout(line);

    _ref->root = this;
    _ref->bar = bar;
    _ref->remain = _remain;
}

void ProgressRow::set(const QString& icon_name, const QString& text, const QString& starts,
                      const QString& finishes, const QColor& colour)
{
    _ref->starts = starts;
    _ref->finishes = finishes;
    // A row that is set again must not carry over the eta and data of what it showed before.
    _ref->eta = nullptr;
    _ref->data = Json::object();
    if (_icon->icon_name() != icon_name)
        _icon->set_icon_name(icon_name);
    if (_caption->text() != text) {
        _caption->setText(text);
        setAccessibleName(text);
    }
    // _colour starts invalid, so the first valid colour is applied even if it equals the bar's
    // initial ACCENT.
    if (colour != _colour) {
        _colour = colour;
        _remain->set_colour(Ui::lightened(colour, 0.3));
        _ref->bar->set_colour(colour);
    }
    Cards::tick_progress(_ref);
}
