#pragma once
// A layout that places its items left to right and wraps to a new line when
// the width runs out. Gaps in units.

#include <QLayout>
#include <QList>

namespace Ui {

class FlowLayout : public QLayout {
    Q_OBJECT
public:
    explicit FlowLayout(double h_gap = 12, double v_gap = 4, QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    int h_gap() const { return _h_gap; }  // pixels
    int v_gap() const { return _v_gap; }

private:
    int _arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> _items;
    int _h_gap;
    int _v_gap;
};

} // namespace Ui
