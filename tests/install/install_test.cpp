// Installs the built tree into temporary prefixes, one per component, and
// checks the files a desktop finds there. It does not build: it runs after
// the build, on what `cmake --install` puts in place.

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The icon name the desktop entry gives; the icon files are named after it.
const QString ICON = QStringLiteral("quelvarn");

struct DesktopEntry {
    QMap<QString, QString> keys; // of the [Desktop Entry] group
    QString error;               // empty when the file is well formed
};

// A desktop entry is a UTF-8 key file whose first group is [Desktop Entry];
// every other line is a comment, blank, a group header or key=value.
DesktopEntry read_desktop_entry(const QString& path)
{
    DesktopEntry entry;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        entry.error = QStringLiteral("cannot open");
        return entry;
    }
    QString group;
    int number = 0;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        ++number;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            if (group.isEmpty() && line != QStringLiteral("[Desktop Entry]")) {
                entry.error = QStringLiteral("first group is %1").arg(line);
                return entry;
            }
            group = line;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (group.isEmpty() || eq <= 0) {
            entry.error = QStringLiteral("line %1 is not key=value in a group").arg(number);
            return entry;
        }
        if (group == QStringLiteral("[Desktop Entry]"))
            entry.keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return entry;
}

} // namespace

class InstallTest : public QObject {
    Q_OBJECT

    QTemporaryDir _client_prefix;
    QTemporaryDir _server_prefix;

    static void install(const QString& component, const QString& prefix)
    {
        QProcess cmake;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DESTDIR")); // would move the files out of the prefix
        cmake.setProcessEnvironment(env);
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        cmake.start(QStringLiteral(QUELVARN_CMAKE),
                    {QStringLiteral("--install"), QStringLiteral(QUELVARN_BUILD_DIR),
                     QStringLiteral("--prefix"), prefix,
                     QStringLiteral("--component"), component});
        QVERIFY2(cmake.waitForFinished(120000), "cmake --install did not finish");
        const QByteArray output = cmake.readAll();
        QVERIFY2(cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0, output.constData());
    }

    QString client_file(const QString& relative) const
    {
        return _client_prefix.filePath(relative);
    }


private slots:
    void initTestCase()
    {
        QVERIFY(_client_prefix.isValid());
        QVERIFY(_server_prefix.isValid());
        install(QStringLiteral("client"), _client_prefix.path());
        install(QStringLiteral("server"), _server_prefix.path());
    }

    void client_component_installs_the_client_executable()
    {
        const QFileInfo client(client_file(QStringLiteral("bin/quelvarn-client")));
        QVERIFY2(client.isFile(), qPrintable(client.filePath()));
        QVERIFY(client.isExecutable());
        QVERIFY(client.size() > 0);
    }

    void desktop_entry_names_the_game_in_german_and_starts_the_client()
    {
        const DesktopEntry entry =
            read_desktop_entry(client_file(QStringLiteral("share/applications/quelvarn-client.desktop")));
        QVERIFY2(entry.error.isEmpty(), qPrintable(entry.error));
        QCOMPARE(entry.keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(entry.keys.value(QStringLiteral("Name")), QStringLiteral("Quelvarn"));
        QCOMPARE(entry.keys.value(QStringLiteral("GenericName")), QStringLiteral("Weltraum-Strategiespiel"));
        const QString comment = entry.keys.value(QStringLiteral("Comment"));
        QVERIFY2(comment.contains(QStringLiteral("Strategiespiel")) && comment.contains(QStringLiteral("Flotten")),
                 qPrintable(comment));
        QCOMPARE(entry.keys.value(QStringLiteral("Exec")), QStringLiteral("quelvarn-client"));
        QCOMPARE(entry.keys.value(QStringLiteral("Icon")), ICON);
        QCOMPARE(entry.keys.value(QStringLiteral("Terminal")), QStringLiteral("false"));
        const QStringList categories =
            entry.keys.value(QStringLiteral("Categories")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QVERIFY(categories.contains(QStringLiteral("Game")));
        QVERIFY(categories.contains(QStringLiteral("StrategyGame")));
    }

    void hicolor_png_has_its_size_and_the_picture_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 24, 32, 48, 64, 128, 256, 512})
            QTest::addRow("%dx%d", size, size) << size;
    }

    void hicolor_png_has_its_size_and_the_picture()
    {
        QFETCH(int, size);
        const QString path = client_file(
            QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(ICON));
        QImage image;
        QVERIFY2(image.load(path, "PNG"), qPrintable(path));
        QCOMPARE(image.size(), QSize(size, size));
        // A disc: opaque in the middle, transparent in the corners.
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(size - 1, size - 1)), 0);
    }

    void scalable_icon_is_an_svg_that_renders()
    {
        const QString path =
            client_file(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(ICON));
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QSvgRenderer renderer(path);
        QVERIFY(renderer.isValid());
        QVERIFY(!renderer.viewBoxF().isEmpty());
    }

    void client_component_carries_the_artwork_licences()
    {
        for (const char* file : {"ICONS.md", "icons/LICENSE-game-icons.txt", "icons/LICENSE-tabler.txt",
                                 "fonts/OFL.txt"}) {
            const QFileInfo doc(client_file(QStringLiteral("share/doc/quelvarn-client/") + QLatin1String(file)));
            QVERIFY2(doc.isFile() && doc.size() > 0, qPrintable(doc.filePath()));
        }
    }

    void client_component_leaves_the_server_out()
    {
        QVERIFY(!QFileInfo::exists(client_file(QStringLiteral("bin/quelvarn-server"))));
    }

    void server_component_installs_only_the_server()
    {
        const QFileInfo server(_server_prefix.filePath(QStringLiteral("bin/quelvarn-server")));
        QVERIFY2(server.isFile(), qPrintable(server.filePath()));
        QVERIFY(server.isExecutable());
        QVERIFY(!QFileInfo::exists(_server_prefix.filePath(QStringLiteral("bin/quelvarn-client"))));
        QVERIFY(!QFileInfo::exists(_server_prefix.filePath(QStringLiteral("share/applications"))));
        QVERIFY(!QFileInfo::exists(_server_prefix.filePath(QStringLiteral("share/icons"))));
    }
};

QTEST_GUILESS_MAIN(InstallTest)
#include "install_test.moc"
