// From nothing to the game against the real stand-in server: register in the
// login view, pick a universe, and arrive in the shell.

#include "app/root.h"
#include "game/api.h"
#include "game/game.h"
#include "http/game_server.h"
#include "test_env.h"
#include "ui/badge.h"
#include "ui/overlay.h"
#include "ui/top_view.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// Walks a new player through registration, a refused universe and an accepted one, each step as
// clicks and typed text on the view that is current. Views are replaced along the way, so widgets
// are looked up by object name in the current view at each step. The server and root are made anew
// for each test, while the Api, Game and Overlay singletons live on and have to be reset.
class EntryE2ETest : public QObject {
    Q_OBJECT
    GameServer* server = nullptr;
    Root* root = nullptr;

    template <class T>
    T* in_view(const char* name) const
    {
        // Null when there is no current view or it has no such widget, as for the podiums before
        // they load; the waits rely on that.
        return root->current() ? root->current()->findChild<T*>(name) : nullptr;
    }
    // The universe panels of the selection, in the order shown.
    QList<QWidget*> universe_panels() const
    {
        QList<QWidget*> out;
        for (QWidget* w : root->current()->findChildren<QWidget*>())
            if (w->objectName().startsWith("universe_"))
                out << w;
        return out;
    }
    static bool invite_only(QWidget* panel)
    {
        for (auto* b : panel->findChildren<Ui::Badge*>())
            if (b->text() == "Auf Einladung")
                return true;
        return false;
    }

private slots:
    void init()
    {
        TestEnv::reset_api();
        Game::instance().reset();
        GameServer::Config config;
        config.password_iterations = 1000; // a test needs no slow hash
        server = new GameServer(config, this);
        // Port 0 lets the system choose a free port, which is read back below. Both addresses must
        // be set before the root begins to send requests.
        QVERIFY(server->listen_local(0));
        const QString port = QString::number(server->port());
        Api::instance().base_url = "http://127.0.0.1:" + port;
        Api::instance().ws_url = "ws://127.0.0.1:" + port + "/ws";
        root = new Root;
        root->resize(540, 960);
        root->show();
    }
    // Sheets are closed and the overlay lets go of its host while the root still exists. The live
    // channel stops before the server it talks to is deleted.
    void cleanup()
    {
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
        delete root;
        root = nullptr;
        Game::instance().reset();
        Api::instance().stop_live();
        delete server;
        server = nullptr;
    }

    void register_join_and_arrive_in_the_shell()
    {
        root->begin();
        QCOMPARE(root->current_name(), QString("login"));

        in_view<QAbstractButton>("switch")->click();
        // The blanks around the address are deliberate: registration has to succeed in spite of
        // them.
        in_view<QLineEdit>("email")->setText("  neu@quelvarn.test ");
        in_view<QLineEdit>("password")->setText("sternenstaub");
        in_view<QLineEdit>("repeat")->setText("sternenstaub");
        in_view<QAbstractButton>("submit")->click();

        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QString("universes"), 10000);
        QVERIFY(!Api::instance().token.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!universe_panels().isEmpty(), 5000);

        // The stand-in server keeps finished seasons, so their podiums show.
        QTRY_VERIFY_WITH_TIMEOUT(in_view<QWidget>("podiums"), 5000);

        // The invitation-only universe refuses a governor without an invitation.
        QWidget* closed = nullptr;
        QWidget* open = nullptr;
        // Keeps the first panel of each kind. The badge is tested first, so an invitation-only
        // universe never counts as open, whatever its button says.
        for (QWidget* p : universe_panels()) {
            if (invite_only(p))
                closed = closed ? closed : p;
            else if (p->findChild<QAbstractButton*>("go")->text() == "Beitreten")
                open = open ? open : p;
        }
        QVERIFY(closed && open);
        in_view<QLineEdit>("name")->setText("Zed Vorn");
        closed->findChild<QAbstractButton*>("go")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!in_view<QLabel>("error")->isHidden(), 5000);
        QVERIFY(!in_view<QLabel>("error")->text().isEmpty());
        // The refusal must leave the player in the selection, where the name already typed serves
        // for the second try.
        QCOMPARE(root->current_name(), QString("universes"));

        open->findChild<QAbstractButton*>("go")->click();
        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QString("shell"), 10000);
        QVERIFY(Game::instance().has_state());
    }
};

QTEST_MAIN(EntryE2ETest)
#include "entry_e2e_test.moc"
