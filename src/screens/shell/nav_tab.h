#pragma once
// A tab of the shell's bottom navigation: icon centred above its label,
// muted at rest, brighter on hover, white with an accent box while it is
// the shown screen. Only the shell sets the pressed state; a click leaves
// it alone.

#include <QAbstractButton>

class NavTab : public QAbstractButton {
    Q_OBJECT
public:
    NavTab(const QString& screen, const QString& icon, const QString& label, QWidget* parent = nullptr);

    QString screen() const { return _screen; }
    QColor foreground() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void nextCheckState() override;

private:
    QString _screen;
    QString _icon;
};
