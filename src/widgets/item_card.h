#pragma once
// The widget of an item card (Cards::item_card). Made once per kind (open or
// locked) and then set: a card set again with other values shows exactly what
// a new card made with them shows, so a screen's next build can keep it.

#include "widgets/cards.h"
#include "ui/panel.h"

#include <QPointer>

#include <functional>

class CostLine;
class QHBoxLayout;
class QVBoxLayout;

namespace Ui {
class Badge;
class Button;
class IconView;
class Label;
}

class ItemCard : public Ui::Panel {
    Q_OBJECT
public:
    // At most this many requirements are named on a locked card; the rest
    // are counted.
    static constexpr int MAX_NEEDS = 6;

    explicit ItemCard(bool locked);

    bool locked() const { return _locked; }
    const Cards::Card& ref() const { return _ref; }

    // `extra` (taken over, may be null) goes below the head; a previous extra
    // that is not the same widget is discarded.
    void set(const QString& icon_name, const QString& title, const QString& level_text,
             const QString& description, const Json& item, const QString& action_text,
             std::function<void()> action, QWidget* extra);

private:
    bool _locked;
    bool _wide;
    Cards::Card _ref;
    Ui::IconView* _icon = nullptr;
    QHBoxLayout* _head = nullptr;
    Ui::Label* _title = nullptr;
    Ui::Badge* _badge = nullptr;
    Ui::Label* _description = nullptr;
    QVBoxLayout* _column = nullptr;
    QPointer<QWidget> _extra;
    Ui::Label* _needs = nullptr;
    CostLine* _cost = nullptr;
    Ui::Label* _time = nullptr;
    Ui::Button* _button = nullptr;
    QMetaObject::Connection _action;
};
