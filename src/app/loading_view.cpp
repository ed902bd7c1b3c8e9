#include "app/loading_view.h"

#include "ui/ui.h"
#include "widgets/planet_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

LoadingView::LoadingView(const QString& text, std::function<void()> retry, QWidget* parent)
    : TopView(parent)
    , _text(text)
    , _retry(std::move(retry))
{
    setObjectName(QStringLiteral("loading"));
    _build();
}

QString LoadingView::text() const { return _text; }

void LoadingView::relayout()
{
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    delete layout();
    _build();
}

void LoadingView::_build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch();
    auto* column = Ui::vbox(24);
    outer->addLayout(column);
    outer->addStretch();

    auto* planet = new PlanetView;
    planet->spin = 0.4;
    planet->setup(40, 7.0, false, 220);
    column->addWidget(planet, 0, Qt::AlignHCenter);

    _label = Ui::label(_text, 26, Ui::MUTED, Qt::AlignHCenter, true);
    _label->setMinimumWidth(Ui::px(560));
    // Centred by stretches, not by an alignment flag: the column asks an
    // aligned item for its height at the column's whole width, wider than
    // the item ends up, and the last line of a long text was cut off. A row
    // asks at the width it gives.
    auto* text_row = new QHBoxLayout;
    text_row->addStretch(1);
    text_row->addWidget(_label);
    text_row->addStretch(1);
    column->addLayout(text_row);

    if (_retry) {
        auto* again = Ui::button(QStringLiteral("Erneut versuchen"));
        connect(again, &QAbstractButton::clicked, this, [this] {
            auto retry = _retry; // the retry may replace this view
            retry();
        });
        column->addWidget(again, 0, Qt::AlignHCenter);
    }
}
