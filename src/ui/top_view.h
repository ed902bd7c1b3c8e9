#pragma once
// A top-level view the application root shows: the login view, the universe
// selection, the game shell or the loading view.

#include <QWidget>

class TopView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The system's back request; true when the view handled it.
    virtual bool go_back() { return false; }
    // The layout unit scale changed: rebuild what was sized with the old one,
    // keeping whatever the player typed.
    virtual void relayout() {}
};
