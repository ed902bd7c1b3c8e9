#pragma once
// One row of the messages list: a button with the kind's icon, the title on
// one line (cut off with an ellipsis) and the arrival time with the sender.
// An unread row stands out by its border, a stronger background and a bold
// title.

#include "base/json.h"
#include "screens/shell/layout_button.h"
#include "ui/icon_view.h"
#include "ui/label.h"

#include <QString>

class MessageRow : public LayoutButton {
    Q_OBJECT
public:
    static constexpr double MIN_HEIGHT = 92;
    static constexpr double ICON = 56;

    // The icon of a message kind; mail for any kind not listed.
    static QString kind_icon(const QString& kind);
    // The arrival time, and " · von " and the sender when there is one.
    static QString time_line(const Json& message);

    explicit MessageRow(const Json& message, QWidget* parent = nullptr);

    bool unread() const { return _unread; }
    // Shows another message on this row (a list hands rows on as it scrolls).
    void show_message(const Json& message);

private:
    bool _unread = false;
    Ui::IconView* _icon = nullptr;
    Ui::Label* _title = nullptr;
    Ui::Label* _time = nullptr;
};
