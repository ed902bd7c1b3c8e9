#pragma once
// The widget of a progress row (Cards::progress_row): icon, caption, time
// left and bar. Set again, it shows what a new row with those values shows;
// ticking it only writes the bar and the time left when they changed.

#include "widgets/cards.h"

#include <QWidget>

namespace Ui {
class IconView;
class Label;
}
class QLabel;

class ProgressRow : public QWidget {
    Q_OBJECT
public:
    ProgressRow();

    const Cards::Progress& ref() const { return _ref; }
    void set(const QString& icon_name, const QString& text, const QString& starts, const QString& finishes,
             const QColor& colour);

private:
    Cards::Progress _ref;
    Ui::IconView* _icon = nullptr;
    QLabel* _caption = nullptr;
    Ui::Label* _remain = nullptr;
    QColor _colour;
};
