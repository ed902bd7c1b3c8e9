#pragma once
// The backdrop of the shell's top bar and bottom navigation: a dark fill
// with a 1 px BORDER line along one edge (below the top bar, above the
// navigation).

#include <QWidget>

class BarPanel : public QWidget {
    Q_OBJECT
public:
    enum class Edge { Top, Bottom };
    explicit BarPanel(Edge line_at, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Edge _edge;
};
