// Screenshot pages of the entry views: the login form in both modes and with
// an error line, and the universe selection with badges, joined and open
// universes, podiums, the admin button and an empty list. The views talk to
// a scripted server that answers with canned records.

#include "layout_scope.h"
#include "shots.h"

#include "app/layout_steps.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/entry/login.h"
#include "screens/entry/universe.h"
#include "scripted_server.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

const QByteArray SERVER_TIME = "2027-01-15T08:00:00Z";

// End times are read against `serverTime`: universe 3 has 36 hours left, universe 4 ended 32 hours
// before, and universe 2 has no end. Id 3 is also the one whose join the page below has refused,
// so it must stay in the list.
const QByteArray UNIVERSES = R"({"serverTime":"2027-01-15T08:00:00Z","universes":[
    {"id":1,"name":"Andromeda","endsAt":"2027-03-16T20:00:00Z","speed":1,"playerCount":128,"joined":true},
    {"id":2,"name":"Testgelände","isTest":true,"endsAt":null,"speed":10,"playerCount":7,"joined":false},
    {"id":3,"name":"Nebula Prime","inviteOnly":true,"endsAt":"2027-01-16T20:00:00Z","speed":2.5,"playerCount":41,"joined":false},
    {"id":4,"name":"Versuchsfeld der Gilde <Nord>","isTest":true,"inviteOnly":true,"endsAt":"2027-01-14T00:00:00Z",
     "speed":4,"playerCount":3,"joined":false}]})";

// One season lists four ranks and the other two, so the podiums get both more and fewer than three
// names.
const QByteArray SEASONS = R"({"serverTime":"2027-01-15T08:00:00Z","seasons":[
    {"name":"Saison Orion","top":[{"rank":1,"name":"Kael Varro","points":48210},{"rank":2,"name":"Mira Solen","points":39975},
                                 {"rank":3,"name":"Taro Vex","points":31002},{"rank":4,"name":"Nie gezeigt","points":1}]},
    {"name":"Saison Lyra","top":[{"rank":1,"name":"Ilsa Nord","points":1261250},{"rank":2,"name":"Brann Okoye","points":852840}]}]})";

// The root's column for a window of `size` pixels: the view sits in the holder
// inset by the column margin, at the scale the root would use.
struct Stage {
    // Comes before the host because the constructor already needs its steps and its scale for the
    // margin.
    LayoutScope layout;
    std::unique_ptr<QWidget> host;

    explicit Stage(QSize size)
        : layout(size)
    {
        const LayoutSteps& steps = layout.steps();
        host = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(host.get());
        const int pad = Ui::px(steps.pad);
        row->setContentsMargins(pad, 0, pad, 0);
    }
    ~Stage()
    {
        // The views go while the layout is still in force; the posted deletions are then carried
        // out at once, so that nothing of this stage is left for the next one.
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <class View>
    View* place(View* view)
    {
        // The layout makes the host the view's parent, so the view is deleted with the host, and
        // the returned pointer is good only as long as the stage lives.
        host->layout()->addWidget(view);
        return view;
    }
};

// Points the shared Api at the scripted server for as long as it lives. Pages declare it before
// their stages, so the views are destroyed first and the old address comes back last.
struct Server {
    ScriptedServer scripted;
    // Initialised before the constructor body runs, so it holds the address from before the
    // change.
    QString was_url = Api::instance().base_url;
    Server()
    {
        scripted.listen();
        Api::instance().base_url = scripted.origin();
    }
    ~Server() { Api::instance().base_url = was_url; }
};

QString shot_name(const char* base, QSize size)
{
    // Only a window wider than it is high gets the suffix: 1280 x 720 turns "entry_login" into
    // "entry_login_landscape", while a portrait or square size keeps the bare name.
    return QString::fromLatin1(base) + (size.width() > size.height() ? QStringLiteral("_landscape") : QString());
}

// Waits for the scripted answers, then lets the press animation of the
// button just clicked (180 ms of real time) finish.
void wait_for(const std::function<bool()>& done)
{
    // Gives the answer up to three seconds while events keep running; after a time-out the page
    // goes on with what is then on view.
    QTest::qWaitFor(done, 3000);
    QTest::qWait(250);
}

} // namespace

SHOT_PAGE(entry_login)
{
    Server server;
    // The register call is answered with a conflict, which puts the server's message into the
    // form's error line.
    server.scripted.route("POST", "/api/auth/register",
                          {409, R"({"message":"Diese E-Mail-Adresse ist schon registriert."})"});
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        Stage stage(size);
        Login* login = stage.place(new Login);
        save_shot(ctx, stage.host.get(), shot_name("entry_login", size), size);

        // Switches the form from login to registration; the fields filled next belong to that
        // mode.
        login->findChild<QAbstractButton*>("switch")->click();
        login->findChild<QLineEdit*>("email")->setText("kael@quelvarn.test");
        login->findChild<QLineEdit*>("password")->setText("sternenstaub");
        save_shot(ctx, stage.host.get(), shot_name("entry_register", size), size);

        // The repeated password is filled in only after the second picture and matches the first,
        // so that the form is complete when it is submitted.
        login->findChild<QLineEdit*>("repeat")->setText("sternenstaub");
        login->findChild<QAbstractButton*>("submit")->click();
        // The form is busy until the answer is in, so the end of that state marks the moment the
        // error can be shown.
        wait_for([login] { return !login->busy(); });
        save_shot(ctx, stage.host.get(), shot_name("entry_register_error", size), size);
    }
}

SHOT_PAGE(entry_universes)
{
    Server server;
    server.scripted.route("GET", "/api/universes", {200, UNIVERSES});
    server.scripted.route("GET", "/api/seasons", {200, SEASONS});
    server.scripted.route("POST", "/api/universes/3/join",
                          {403, R"({"message":"Diesem Universum kannst du nur auf Einladung beitreten."})"});
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        Stage stage(size);
        // Set before the view is built, so that it comes up with the admin button; it is cleared
        // after the last picture because Game is shared with the other pages.
        Game::instance().is_admin = true;
        Universe* view = stage.place(new Universe);
        // The podiums are built from the seasons' answer, so their presence shows that it has
        // arrived.
        wait_for([view] { return view->findChild<QWidget*>("podiums") != nullptr; });
        save_shot(ctx, stage.host.get(), shot_name("entry_universes", size), size);

        view->findChild<QLineEdit*>("name")->setText("Zed Vorn");
        // The button is looked up inside the row of universe 3, since the name "go" alone would
        // not say which universe is joined; this is the row whose join is answered with 403.
        view->findChild<QWidget*>("universe_3")->findChild<QAbstractButton*>("go")->click();
        wait_for([view] { return !view->findChild<QWidget*>("error")->isHidden(); });
        save_shot(ctx, stage.host.get(), shot_name("entry_universes_refused", size), size);

        auto* bar = view->findChild<QScrollArea*>()->verticalScrollBar();
        // The podiums are brought into view by scrolling to the very end.
        bar->setValue(bar->maximum());
        save_shot(ctx, stage.host.get(), shot_name("entry_universes_podiums", size), size);
        Game::instance().is_admin = false;
    }
}

SHOT_PAGE(entry_universes_empty)
{
    Server server;
    server.scripted.route("GET", "/api/universes", {200, R"({"universes":[]})"});
    server.scripted.route("GET", "/api/seasons", {200, R"({"seasons":[]})"});
    Stage stage(ctx.portrait);
    Universe* view = stage.place(new Universe);
    // With no universes and no seasons there is no row or podium to wait for, so the wait looks
    // for the label with the notice itself.
    wait_for([view] {
        for (QLabel* l : view->findChildren<QLabel*>())
            if (l->text().startsWith(QStringLiteral("Gerade ist kein Universum offen")))
                return true;
        return false;
    });
    save_shot(ctx, stage.host.get(), "entry_universes_empty", ctx.portrait);
}
