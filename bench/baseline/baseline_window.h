#pragma once
// The two programs the real client's CPU share is set against
// (bench/client_cpu.sh starts them beside it in the same run): the least a
// Qt window of the client's size costs, asleep and with one small
// animation. Plain Qt, nothing of the client, so the ratio says what the
// client adds.

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace Baseline {

// A 540×960 window (the desktop client's) holding one label.
class Window : public QWidget {
public:
    explicit Window(const QString& title)
    {
        setWindowTitle(title);
        resize(540, 960);
        auto* rows = new QVBoxLayout(this);
        rows->addWidget(new QLabel(QStringLiteral("Grundlinie")), 0, Qt::AlignCenter);
    }
};

// The same window with a 100×100 rectangle that changes its colour every
// 16 ms, repainted alone: about what one small animated picture costs.
class TimerWindow : public Window {
public:
    TimerWindow() : Window(QStringLiteral("baseline-timer"))
    {
        _timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_timer, &QTimer::timeout, this, [this] {
            ++_step;
            update(BOX);
        });
        _timer.start(16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(BOX, QColor::fromHsv(_step * 3 % 360, 160, 230));
    }

private:
    static constexpr QRect BOX{20, 20, 100, 100};
    QTimer _timer;
    int _step = 0;
};

} // namespace Baseline
