#pragma once
// A tab of the shell's bottom navigation: icon centred above its label,
// muted at rest, brighter on hover, white with an accent box while it is
// the shown screen. Only the shell sets the pressed state; a click leaves
// it alone. A screen reader sees a page tab named by its label, selected
// while it is the shown screen; it paints a focus ring for the keyboard and
// takes Return or Enter as a press.

#include <QAbstractButton>

#include <functional>
#include <vector>

class NavTab : public QAbstractButton {
    Q_OBJECT
public:
    NavTab(const QString& screen, const QString& icon, const QString& label, QWidget* parent = nullptr);

    // Keys 1, 2, … show `screens` in their order through `show`: shortcuts
    // of the window of `shell`, made once. They do nothing while a text field
    // has the focus (a digit typed into a spinner stays there) or a sheet is
    // open.
    static void add_number_keys(QWidget* shell, const std::vector<QString>& screens,
                                std::function<void(const QString&)> show);

    QString screen() const { return _screen; }
    QColor foreground() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void nextCheckState() override;

private:
    QString _screen;
    QString _icon;
};
