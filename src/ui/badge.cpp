/*
 * Builds a pill from a single colour: faint for the fill, stronger for the border and passed
 * through lightened() for the text, so a caller chooses one colour only.
 */
#include "ui/badge.h"

#include "ui/ui.h"

#include <QHBoxLayout>

namespace Ui {

static Box badge_box(const QColor& colour)
{
    return box(at_alpha(colour, 0.22), 10, 6, at_alpha(colour, 0.7), 1);
}

Badge::Badge(const QString& text, const QColor& colour, double size, QWidget* parent)
    : Panel(badge_box(colour), parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // Maximum in both directions keeps a layout from stretching the pill past its size hint.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    _label = bold(Ui::label(text, size, lightened(colour, 0.25)));
    _label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_label, 0, Qt::AlignCenter);
}

void Badge::set_text(const QString& text)
{
    _label->setText(text);
}

QString Badge::text() const
{
    return _label->text();
}

} // namespace Ui
