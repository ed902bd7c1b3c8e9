#pragma once
// The application root: the one full-window view. It paints the starfield,
// computes the layout, decides which top-level view is shown (login, universe
// selection, game shell or the loading view) and turns the system's pause,
// resume and back requests into actions.

#include "ui/top_view.h"

#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class Snapshot;
class Starfield;


class Root : public QWidget {
    Q_OBJECT
public:
    explicit Root(QWidget* parent = nullptr);
    ~Root() override;

    // Shows the login view or routes, by whether a token is stored.
    void begin();

    TopView* current() const { return _current; }
    // "login", "universes", "shell" or "loading"; "" before the first view.
    QString current_name() const;
    // The loading view's text while it is shown.
    QString loading_text() const;

    // The operating system's notices (also reachable from tests).
    void on_pause();
    void on_resume();
    void on_back();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void _on_resized();
    void _route();
    void _start_game(int64_t planet_id);
    void _show_login();
    void _show_universes();
    void _logout();
    void _show(TopView* view);
    void _loading(const QString& text, std::function<void()> retry = {});
    void _fade(QWidget* w, double from, double to, double seconds, std::function<void()> done);
    void _on_frame(double dt);
    void _show_fades();
    void _finish_fades();
    QRegion _covered_background() const;

    Starfield* _background = nullptr;
    QWidget* _holder = nullptr;
    QPointer<TopView> _current;
    int _last_columns = -1;
    double _last_scale = -1.0;
    bool _paused = false;

    // View fades play on a stand-in over the holder (ui/snapshot.h): each
    // view is drawn from its picture until every fade has ended.
    struct Fade {
        QPointer<QWidget> widget;
        double from, to, seconds, t;
        std::function<void()> done;
        QPixmap picture;  // a view fading out is taken at once, one fading in on its first frame
        bool ended = false;
    };
    std::vector<Fade> _fades;
    QPointer<Snapshot> _fade_cover;
};
