// Installs the built tree into temporary prefixes, one per component, and
// checks the files a desktop finds there and those a Debian package needs
// (copyright file, changelog, manual pages). It does not build: it runs after
// the build, on what `cmake --install` puts in place.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// The icon name the desktop entry gives; the icon files are named after it.
const QString ICON = QStringLiteral("quelvarn");

// The caller has to look at error first: on a malformed line reading stops at once, and keys then
// holds just what came before it.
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
    // Text mode turns CR LF line ends into plain LF, so that the split below works for both.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        entry.error = QStringLiteral("cannot open");
        return entry;
    }
    // Holds the header of the current group, brackets included. While it is empty no header has
    // been seen, and both checks below use it for that.
    QString group;
    int number = 0;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        // Counted before blank lines and comments are skipped, so the number in an error message
        // is that of the line in the file.
        ++number;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Only the first header is held to this name; later groups may be called anything.
            if (group.isEmpty() && line != QStringLiteral("[Desktop Entry]")) {
                entry.error = QStringLiteral("first group is %1").arg(line);
                return entry;
            }
            group = line;
            continue;
        }
        // The first "=" divides key and value, so further ones stay in the value: "Exec=run --a=b"
        // gives the value "run --a=b".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // An index of -1 means there is no "=", and 0 means that the key before it is empty. Both
        // are malformed, as is a pair before the first header.
        if (group.isEmpty() || eq <= 0) {
            entry.error = QStringLiteral("line %1 is not key=value in a group").arg(number);
            return entry;
        }
        // Lines of other groups are checked for their form but not stored. Otherwise a Name in a
        // later group would replace the one of the entry itself.
        if (group == QStringLiteral("[Desktop Entry]"))
            entry.keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return entry;
}


// What the components put in place, relative to the prefix.
const QString GAMES = QStringLiteral(QUELVARN_GAMESDIR);
// Ends in a slash, unlike GAMES, where the callers put one in front of the file name.
const QString MAN6 = QStringLiteral("share/man/man6/");

// A file that cannot be opened gives an empty text and no error, so the callers need a check that
// fails on empty text.
QString read_text(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// A file Debian wants compressed: gzip with the strongest setting (the
// header's extra flags say 2) and without a time stamp, so that the same
// sources make the same package. Returns the text, or an error.
struct Unpacked {
    QString text;
    // Also set when the unpacked text is empty, so an empty error means that there is text to look
    // at.
    QString error;
};

// Checks the header bytes itself and leaves the unpacking to the gzip program, which therefore has
// to be on the PATH. The first problem found is the one reported.
Unpacked gunzip(const QString& path)
{
    Unpacked out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("cannot open %1").arg(path);
        return out;
    }
    // The fixed part of a gzip header: two magic bytes, the method (8 is deflate), a flag byte,
    // four bytes of time, the extra flags and the operating system.
    const QByteArray head = f.read(10);
    // The size has to be tested first, or the indexing could run past the end. The casts are
    // needed because char may be signed, and 0x8b would then be a negative number that equals
    // nothing here.
    if (head.size() < 10 || quint8(head[0]) != 0x1f || quint8(head[1]) != 0x8b || head[2] != 8) {
        out.error = QStringLiteral("%1 is not gzip").arg(path);
        return out;
    }
    // Bytes 4 to 7 hold the time of modification, and four zero bytes mean that none is given.
    if (head.mid(4, 4) != QByteArray(4, '\0')) {
        out.error = QStringLiteral("%1 carries a time stamp").arg(path);
        return out;
    }
    if (head[8] != 2) {
        out.error = QStringLiteral("%1 is not compressed at the strongest level").arg(path);
        return out;
    }
    QProcess gzip;
    // With -c the text goes to standard output and the installed file stays in place for the other
    // tests.
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    // waitForFinished also returns false when gzip could not be started. The exit status comes
    // before the exit code, because the code means nothing after a crash.
    if (!gzip.waitForFinished(60000) || gzip.exitStatus() != QProcess::NormalExit || gzip.exitCode() != 0) {
        // Giving both arguments in one call replaces them in a single pass, so a "%2" inside the
        // path would not be filled in.
        out.error = QStringLiteral("gzip -dc %1 failed: %2").arg(path, QString::fromUtf8(gzip.readAllStandardError()));
        return out;
    }
    out.text = QString::fromUtf8(gzip.readAllStandardOutput());
    if (out.text.isEmpty())
        out.error = QStringLiteral("%1 is empty").arg(path);
    return out;
}

// A machine-readable copyright file: paragraphs of "Field: value" lines with
// indented continuation lines, split by blank lines.
using Paragraph = QMap<QString, QString>;

// Walks the lines with two pieces of state: the paragraph being built and the name of its latest
// field, to which indented lines are added. On a malformed line it sets the error and returns an
// empty list. On success it leaves the error alone, so the caller must pass in an empty string.
QList<Paragraph> read_paragraphs(const QString& text, QString* error)
{
    QList<Paragraph> paragraphs;
    Paragraph current;
    QString field;
    int number = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        ++number;
        if (line.trimmed().isEmpty()) {
            // Several blank lines in a row end only one paragraph; the empty ones between them are
            // not stored.
            if (!current.isEmpty())
                paragraphs.append(current);
            current.clear();
            // Without this an indented line after a blank one would be added to a field of the
            // paragraph before, instead of being reported.
            field.clear();
            continue;
        }
        if (line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t'))) {
            if (field.isEmpty()) {
                *error = QStringLiteral("line %1 continues no field").arg(number);
                return {};
            }
            // The line break is kept in the value. licence_of and the licence tests depend on it:
            // "License: Expat" followed by an indented text becomes the name, a line break and the
            // text.
            current[field] += QLatin1Char('\n') + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // An index of 0 is a line that begins with the colon and so has no name; -1 is one without
        // a colon.
        if (colon <= 0) {
            *error = QStringLiteral("line %1 is not a field").arg(number);
            return {};
        }
        field = line.left(colon);
        // QMap::insert would silently replace the first value, so a repeated field is refused.
        if (current.contains(field)) {
            *error = QStringLiteral("line %1 repeats %2").arg(number).arg(field);
            return {};
        }
        current.insert(field, line.mid(colon + 1).trimmed());
    }
    // Needed for a text that does not end in a line break: its last paragraph is not followed by
    // the empty line that would store it.
    if (!current.isEmpty())
        paragraphs.append(current);
    return paragraphs;
}

// A Files pattern: "*" stands for any run of characters, "/" included, and
// "?" for one.
bool pattern_matches(const QString& pattern, const QString& path)
{
    QString re;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*'))
            re += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    // Anchored at both ends, so that a pattern has to cover the whole path: "*.svg" does not match
    // "a.svg.txt".
    return QRegularExpression(QRegularExpression::anchoredPattern(re)).match(path).hasMatch();
}

// The licence that governs a source file: that of the last Files paragraph
// whose patterns match it.
QString licence_of(const QList<Paragraph>& paragraphs, const QString& path)
{
    // Stays empty when no pattern matches, which then differs from every licence the test expects.
    QString licence;
    for (const Paragraph& p : paragraphs) {
        // Skips the header paragraph and the stand-alone licence texts, which have no Files field.
        if (!p.contains(QStringLiteral("Files")))
            continue;
        // Splits at any white space, as a list that goes over several lines contains the line
        // breaks put in by read_paragraphs.
        const QStringList patterns = p.value(QStringLiteral("Files")).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                            Qt::SkipEmptyParts);
        for (const QString& pattern : patterns) {
            if (pattern_matches(pattern, path)) {
                // Only the first line of the field is the licence's name; its full text may follow
                // below.
                licence = p.value(QStringLiteral("License")).section(QLatin1Char('\n'), 0, 0).trimmed();
                // Leaves the loop over the patterns only. The paragraphs go on, so that a later,
                // narrower one can replace the licence found here.
                break;
            }
        }
    }
    return licence;
}

// The long options a program's own --help lists.
QStringList long_options(const QString& help)
{
    QStringList options;
    // An option counts only at the start of the text or after white space or a comma: "-h, --help"
    // gives "--help", while the dashes in "a--b" give nothing. Hyphens belong to the name, so
    // "--help-all" is taken whole.
    const QRegularExpression option(QStringLiteral("(?:^|[\\s,])(--[a-z][a-z-]*)"));
    for (auto it = option.globalMatch(help); it.hasNext();) {
        const QString name = it.next().captured(1);
        // An option may be mentioned again in the description of another one; it is listed once,
        // at its first place.
        if (!options.contains(name))
            options.append(name);
    }
    return options;
}

// How a man page writes an option: each "-" escaped as "\-".
QString in_roff(const QString& option)
{
    // A copy, because replace changes the string it is called on. "--help-all" becomes
    // "\-\-help\-all".
    QString escaped = option;
    return escaped.replace(QStringLiteral("-"), QStringLiteral("\\-"));
}

} // namespace

// The two prefixes are filled once, in initTestCase, and the tests after it only read them, so
// they do not depend on each other's order. Each QTemporaryDir removes its folder when the test
// object is destroyed.
class InstallTest : public QObject {
    Q_OBJECT

    QTemporaryDir _client_prefix;
    // Kept apart from the client's prefix, since in a shared one no test could tell which
    // component had installed a file.
    QTemporaryDir _server_prefix;

    // Declared outside the slots, so QtTest does not run it as a test. A failed check in here
    // returns from this function only, and initTestCase goes on with its next line, but the
    // failure is recorded and QtTest then skips the tests.
    static void install(const QString& component, const QString& prefix)
    {
        QProcess cmake;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DESTDIR")); // would move the files out of the prefix
        cmake.setProcessEnvironment(env);
        // Puts error output and normal output into one stream, so that the failure message below
        // shows both.
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        cmake.start(QStringLiteral(QUELVARN_CMAKE),
                    {QStringLiteral("--install"), QStringLiteral(QUELVARN_BUILD_DIR),
                     QStringLiteral("--prefix"), prefix,
                     QStringLiteral("--component"), component});
        // Also fails when cmake cannot be started at all. The limit is two minutes.
        QVERIFY2(cmake.waitForFinished(120000), "cmake --install did not finish");
        const QByteArray output = cmake.readAll();
        QVERIFY2(cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0, output.constData());
    }

    QString client_file(const QString& relative) const
    {
        return _client_prefix.filePath(relative);
    }


private slots:
    // QtTest calls this slot by its name before the first test.
    void initTestCase()
    {
        // An invalid temporary folder has no usable path, and the installation must not run with
        // an empty prefix.
        QVERIFY(_client_prefix.isValid());
        QVERIFY(_server_prefix.isValid());
        install(QStringLiteral("client"), _client_prefix.path());
        install(QStringLiteral("server"), _server_prefix.path());
    }

    void client_component_installs_the_client_where_games_go()
    {
        const QFileInfo client(client_file(GAMES + QStringLiteral("/quelvarn-client")));
        QVERIFY2(client.isFile(), qPrintable(client.filePath()));
        QVERIFY(client.isExecutable());
        QVERIFY(client.size() > 0);
        // The program belongs in the games folder, so the component must not create a bin folder
        // beside it.
        QVERIFY(!QFileInfo::exists(client_file(QStringLiteral("bin"))));
    }

    void desktop_entry_names_the_game_in_german_and_starts_the_installed_client()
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
        // The entry starts the program of this very install, whatever the
        // prefix: a games folder of a home install is on no PATH.
        const QString exec = entry.keys.value(QStringLiteral("Exec"));
        const QFileInfo installed(client_file(GAMES + QStringLiteral("/quelvarn-client")));
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link. The whole Exec value is taken as a path, so an argument after the program
        // name would make this fail.
        QCOMPARE(QFileInfo(exec).canonicalFilePath(), installed.canonicalFilePath());
        // Needed besides the comparison: canonicalFilePath is empty for a file that does not
        // exist, so two missing files would compare as equal.
        QVERIFY2(QFileInfo(exec).isAbsolute() && QFileInfo(exec).isExecutable(), qPrintable(exec));
        QCOMPARE(entry.keys.value(QStringLiteral("Icon")), ICON);
        // The key has to be written out, as a missing one gives an empty string here and not
        // "false".
        QCOMPARE(entry.keys.value(QStringLiteral("Terminal")), QStringLiteral("false"));
        // The list normally ends in a semicolon, which would leave an empty last part.
        const QStringList categories =
            entry.keys.value(QStringLiteral("Categories")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QVERIFY(categories.contains(QStringLiteral("Game")));
        QVERIFY(categories.contains(QStringLiteral("StrategyGame")));
    }

    void hicolor_png_has_its_size_and_the_picture_data()
    {
        QTest::addColumn<int>("size");
        // One row for each size, named after it, for example "48x48". A new icon size has to be
        // added here to be tested.
        for (int size : {16, 24, 32, 48, 64, 128, 256, 512})
            QTest::addRow("%dx%d", size, size) << size;
    }

    void hicolor_png_has_its_size_and_the_picture()
    {
        QFETCH(int, size);
        // The marker %1 occurs twice and one arg call fills both: size 48 gives
        // "48x48/apps/quelvarn.png".
        const QString path = client_file(
            QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(ICON));
        QImage image;
        // Naming the format keeps QImage from guessing it, so a picture of another kind under a
        // .png name fails to load.
        QVERIFY2(image.load(path, "PNG"), qPrintable(path));
        QCOMPARE(image.size(), QSize(size, size));
        // A disc: opaque in the middle, transparent in the corners.
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        // The last pixel is at size - 1. Together with the first one this tests two opposite
        // corners, (0, 0) and (15, 15) at size 16.
        QCOMPARE(qAlpha(image.pixel(size - 1, size - 1)), 0);
    }

    void scalable_icon_is_an_svg_that_renders()
    {
        const QString path =
            client_file(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(ICON));
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QSvgRenderer renderer(path);
        QVERIFY(renderer.isValid());
        // An SVG can be well formed and still have an empty view box, which leaves nothing to
        // scale.
        QVERIFY(!renderer.viewBoxF().isEmpty());
    }

    void client_component_carries_the_artwork_licences()
    {
        for (const char* file : {"ICONS.md", "icons/LICENSE-game-icons.txt", "icons/LICENSE-tabler.txt",
                                 "fonts/OFL.txt"}) {
            const QFileInfo doc(client_file(QStringLiteral("share/doc/quelvarn-client/") + QLatin1String(file)));
            // An empty file fails as well as a missing one.
            QVERIFY2(doc.isFile() && doc.size() > 0, qPrintable(doc.filePath()));
        }
    }

    void component_carries_copyright_changelog_and_manual_page_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("program");
        QTest::newRow("client") << QStringLiteral("client") << QStringLiteral("quelvarn-client");
        QTest::newRow("server") << QStringLiteral("server") << QStringLiteral("quelvarn-server");
    }

    void component_carries_copyright_changelog_and_manual_page()
    {
        QFETCH(QString, component);
        QFETCH(QString, program);
        // Picks the prefix by component; everything below is the same for both, with the program's
        // name in the paths.
        const QDir prefix(component == QStringLiteral("client") ? _client_prefix.path() : _server_prefix.path());
        const QString doc = QStringLiteral("share/doc/%1/").arg(program);

        // The copyright file is a machine-readable one.
        QString error;
        const QList<Paragraph> copyright =
            read_paragraphs(read_text(prefix.filePath(doc + QStringLiteral("copyright"))), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // read_text gives an empty text for a missing file, and that parses into no paragraphs and
        // no error. This check catches it, and it has to come before first().
        QVERIFY(!copyright.isEmpty());
        QVERIFY(copyright.first().value(QStringLiteral("Format"))
                    .startsWith(QStringLiteral("https://www.debian.org/doc/packaging-manuals/copyright-format/1.0")));

        // The changelog: Debian's format, its newest entry of this version.
        const Unpacked changelog = gunzip(prefix.filePath(doc + QStringLiteral("changelog.gz")));
        QVERIFY2(changelog.error.isEmpty(), qPrintable(changelog.error));
        const QStringList lines = changelog.text.split(QLatin1Char('\n'));
        // The form of an entry's first line, such as "quelvarn (1.2-1) unstable; urgency=medium".
        // The part in parentheses is captured for the comparison with the package version.
        const QRegularExpression head(QStringLiteral("^quelvarn \\(([^)]+)\\) [a-zA-Z-]+; urgency=(low|medium|high)$"));
        const QRegularExpressionMatch first = head.match(lines.first());
        QVERIFY2(first.hasMatch(), qPrintable(lines.first()));
        QCOMPARE(first.captured(1), QStringLiteral(QUELVARN_PACKAGE_VERSION));
        // The line that closes an entry: a name, a mail address in angle brackets, exactly two
        // spaces, then the date with its offset from UTC.
        const QRegularExpression trailer(QStringLiteral(
            "^ -- [^<]+ <[^>]+@[^>]+>  [A-Z][a-z]{2}, \\d{2} [A-Z][a-z]{2} \\d{4} \\d{2}:\\d{2}:\\d{2} [+-]\\d{4}$"));
        // One matching line anywhere is enough; this does not check that each entry has its own.
        QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return trailer.match(l).hasMatch(); }),
                 "no trailer line");

        // The manual page, in the games section.
        const Unpacked page = gunzip(prefix.filePath(MAN6 + program + QStringLiteral(".6.gz")));
        QVERIFY2(page.error.isEmpty(), qPrintable(page.error));
        // The title stands in capitals, followed by section 6: ".TH QUELVARN-CLIENT 6 ".
        QVERIFY2(page.text.startsWith(QStringLiteral(".TH %1 6 ").arg(program.toUpper())),
                 qPrintable(page.text.left(80)));
        QVERIFY2(page.text.contains(QStringLiteral("\n.SH NAME\n%1 \\- ").arg(program)), "NAME line");
        // Markers such as @NAME@ would remain if the page had been installed without its values
        // filled in.
        QVERIFY2(!page.text.contains(QRegularExpression(QStringLiteral("@[A-Z_]+@"))), "an unfilled placeholder");
        QVERIFY2(page.text.contains(QStringLiteral(QUELVARN_PACKAGE_VERSION)), "version");
    }

    // Every icon and font compiled into the client is listed under the
    // licence of the set it was taken from (the icon tool's table says which).
    void copyright_file_gives_each_asset_its_licence()
    {
        QString error;
        const QList<Paragraph> copyright =
            read_paragraphs(read_text(client_file(QStringLiteral("share/doc/quelvarn-client/copyright"))), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QMap<QString, QString> expected; // source path -> licence
        const QString table = read_text(QStringLiteral(QUELVARN_SOURCE_DIR "/tools/icons/make_icons.py"));
        // Matches the table's rows, an indented name and a value that starts with the set it comes
        // from. The multiline option lets ^ match at each line and not just at the start of the
        // file.
        const QRegularExpression entry(QStringLiteral("^\\s+\"(\\w+)\": \"(tb|gi):"), QRegularExpression::MultilineOption);
        for (auto it = entry.globalMatch(table); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // The prefix decides the licence: "tb" stands for Expat, and the only other one the
            // pattern lets through, "gi", for CC-BY-3.0.
            expected.insert(QStringLiteral("assets/icons/%1.svg").arg(m.captured(1)),
                            m.captured(2) == QStringLiteral("tb") ? QStringLiteral("Expat") : QStringLiteral("CC-BY-3.0"));
        }
        const QDir icons(QStringLiteral(QUELVARN_SOURCE_DIR "/assets/icons"));
        const QStringList svgs = icons.entryList({QStringLiteral("*.svg")}, QDir::Files);
        // A wrong folder would give an empty list, and the loop below would then pass without
        // testing anything.
        QVERIFY(svgs.size() > 50);
        for (const QString& svg : svgs)
            QVERIFY2(expected.contains(QStringLiteral("assets/icons/") + svg), qPrintable(svg + " is in no icon table"));
        const QDir fonts(QStringLiteral(QUELVARN_SOURCE_DIR "/assets/fonts"));
        const QStringList ttfs = fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files);
        // An exact number, so adding or removing a font means changing it here.
        QCOMPARE(ttfs.size(), 10);
        for (const QString& ttf : ttfs)
            expected.insert(QStringLiteral("assets/fonts/") + ttf, QStringLiteral("OFL-1.1"));

        // Runs over the table and the fonts, not over the files on disk, so an icon that is only
        // in the table needs its licence too.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(licence_of(copyright, it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1: %2, not %3").arg(it.key(), licence_of(copyright, it.key()), it.value())));

        // Each licence named has its full text, in the paragraph itself or
        // in a stand-alone one.
        QMap<QString, QString> texts;
        for (const Paragraph& p : copyright) {
            const QString licence = p.value(QStringLiteral("License"));
            // A field of a single line merely names a licence; only one with a line break brings
            // the text with it.
            if (licence.contains(QLatin1Char('\n')))
                texts.insert(licence.section(QLatin1Char('\n'), 0, 0), licence.section(QLatin1Char('\n'), 1));
        }
        for (const Paragraph& p : copyright) {
            if (!p.contains(QStringLiteral("Files")))
                continue;
            const QString name = p.value(QStringLiteral("License")).section(QLatin1Char('\n'), 0, 0);
            // An unknown name gives an empty string and so fails the length check. The one exempt
            // name is for files that come without a licence text.
            QVERIFY2(texts.value(name).size() > 200 || name == QStringLiteral("no-licence-stated"),
                     qPrintable(name + " has no text"));
        }
        // The length alone would accept any long text, so a phrase from each licence shows that
        // the right one stands under its name.
        QVERIFY(texts.value(QStringLiteral("OFL-1.1")).contains(QStringLiteral("SIL OPEN FONT LICENSE Version 1.1")));
        QVERIFY(texts.value(QStringLiteral("CC-BY-3.0")).contains(QStringLiteral("CREATIVE")));
        QVERIFY(texts.value(QStringLiteral("Expat")).contains(QStringLiteral("Permission is hereby granted")));
    }

    // The manual pages keep up with the programs: the server's page names
    // every option its --help lists, the client's every option of the README.
    void manual_pages_name_every_option()
    {
        QProcess server;
        server.start(_server_prefix.filePath(GAMES + QStringLiteral("/quelvarn-server")), {QStringLiteral("--help")});
        QVERIFY(server.waitForFinished(60000));
        QCOMPARE(server.exitCode(), 0);
        const QStringList server_options = long_options(QString::fromUtf8(server.readAllStandardOutput()));
        // Guards the loop below: if the help changed its layout and nothing were found, the test
        // would pass without comparing anything.
        QVERIFY2(server_options.size() >= 10, qPrintable(server_options.join(QLatin1Char(' '))));
        const Unpacked server_page = gunzip(_server_prefix.filePath(MAN6 + QStringLiteral("quelvarn-server.6.gz")));
        QVERIFY2(server_page.error.isEmpty(), qPrintable(server_page.error));
        for (const QString& option : server_options)
            QVERIFY2(server_page.text.contains(in_roff(option)), qPrintable(option + " is not in quelvarn-server(6)"));

        const QString readme = read_text(QStringLiteral(QUELVARN_SOURCE_DIR "/README.md"));
        // The heading has to be in the README word for word; the check below fails when it is
        // renamed.
        const qsizetype from = readme.indexOf(QStringLiteral("## The client's command line"));
        QVERIFY(from >= 0);
        // The section ends at the next heading of the same level. A deeper one, "### ", does not
        // end it, since the search wants a space after two signs.
        const QString section = readme.mid(from, readme.indexOf(QStringLiteral("\n## "), from + 1) - from);
        QStringList client_options;
        // Takes the option that opens a table row, directly after the bar and the backtick.
        // Options mentioned further along the row are not collected.
        const QRegularExpression row(QStringLiteral("^\\| `(--[a-z-]+)"), QRegularExpression::MultilineOption);
        for (auto it = row.globalMatch(section); it.hasNext();)
            client_options.append(it.next().captured(1));
        QVERIFY(!client_options.isEmpty());
        const Unpacked client_page = gunzip(client_file(MAN6 + QStringLiteral("quelvarn-client.6.gz")));
        QVERIFY2(client_page.error.isEmpty(), qPrintable(client_page.error));
        for (const QString& option : client_options)
            QVERIFY2(client_page.text.contains(in_roff(option)), qPrintable(option + " is not in quelvarn-client(6)"));
    }

    // Each help option the server lists prints the help and ends: one that
    // started the server instead would keep a port of the machine open.
    void installed_server_answers_its_help_options_data()
    {
        QTest::addColumn<QString>("option");
        for (const char* option : {"-h", "--help", "--help-all"})
            QTest::newRow(option) << QString::fromLatin1(option);
    }

    void installed_server_answers_its_help_options()
    {
        QFETCH(QString, option);
        QProcess server;
        server.start(_server_prefix.filePath(GAMES + QStringLiteral("/quelvarn-server")),
                     {option, QStringLiteral("--port"), QStringLiteral("0")});
        // A server that ignored the option would go on running, so the wait is limited to 30
        // seconds.
        if (!server.waitForFinished(30000)) {
            server.kill();
            // kill only sends the signal; waiting makes sure that the process has ended before the
            // failure is reported and the QProcess is destroyed.
            server.waitForFinished();
            QFAIL(qPrintable(option + " did not end the server: " + QString::fromUtf8(server.readAllStandardOutput())));
        }
        QCOMPARE(server.exitCode(), 0);
        const QString help = QString::fromUtf8(server.readAllStandardOutput());
        // An exit code of 0 alone could also come from a server that ended silently, so the text
        // itself is checked.
        QVERIFY2(help.startsWith(QStringLiteral("Usage: ")) && help.contains(QStringLiteral("--speed")), qPrintable(help));
    }

    void client_component_leaves_the_server_out()
    {
        QVERIFY(!QFileInfo::exists(client_file(GAMES + QStringLiteral("/quelvarn-server"))));
        QVERIFY(!QFileInfo::exists(client_file(MAN6 + QStringLiteral("quelvarn-server.6.gz"))));
        QVERIFY(!QFileInfo::exists(client_file(QStringLiteral("share/doc/quelvarn-server"))));
    }

    void server_component_installs_only_the_server()
    {
        const QFileInfo server(_server_prefix.filePath(GAMES + QStringLiteral("/quelvarn-server")));
        QVERIFY2(server.isFile(), qPrintable(server.filePath()));
        QVERIFY(server.isExecutable());
        QVERIFY(!QFileInfo::exists(_server_prefix.filePath(GAMES + QStringLiteral("/quelvarn-client"))));
        QVERIFY(!QFileInfo::exists(_server_prefix.filePath(QStringLiteral("bin"))));
        // The desktop entry and the icons belong to the client, so even an empty folder for them
        // would be wrong here.
        QVERIFY(!QFileInfo::exists(_server_prefix.filePath(QStringLiteral("share/applications"))));
        QVERIFY(!QFileInfo::exists(_server_prefix.filePath(QStringLiteral("share/icons"))));
        QVERIFY(!QFileInfo::exists(_server_prefix.filePath(MAN6 + QStringLiteral("quelvarn-client.6.gz"))));
        QVERIFY(!QFileInfo::exists(_server_prefix.filePath(QStringLiteral("share/doc/quelvarn-client"))));
    }
};

// Runs with a QCoreApplication and needs no display: the pictures are loaded and measured but not
// shown.
QTEST_GUILESS_MAIN(InstallTest)
#include "install_test.moc"
