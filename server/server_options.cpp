/*
 * Turns the command line into a ServerOptions, or into an error text in it. Parser declares the
 * options once for both parsing and help. Parsing stops at the first bad value and returns what
 * was read so far, so a caller must look at help and error before using the rest. Options not
 * given keep the defaults of ServerOptions.
 */
#include "server_options.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

// Declares the options in its constructor, so parsing and the help text cannot drift apart.
struct Parser {
    QCommandLineParser p;
    Parser()
    {
        p.setApplicationDescription(QStringLiteral("Stand-in game server for the Quelvarn client (loopback only)."));
        // An entry with a third text takes a value, and that text names it in the help; one
        // without, such as demo, is a plain switch.
        p.addOptions({
            {QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 picks a free one)."), QStringLiteral("N")},
            {QStringLiteral("speed"), QStringLiteral("World time factor: every universe runs this much faster."),
             QStringLiteral("F")},
            {QStringLiteral("seed"), QStringLiteral("Seed of the generated world."), QStringLiteral("N")},
            {QStringLiteral("admin"), QStringLiteral("Account (e-mail) with admin rights; repeatable."),
             QStringLiteral("EMAIL")},
            {QStringLiteral("invite"), QStringLiteral("Account (e-mail) invited to the invite-only universe; repeatable."),
             QStringLiteral("EMAIL")},
            {QStringLiteral("demo"), QStringLiteral("Seed a demo account with several planets.")},
            {QStringLiteral("demo-email"), QStringLiteral("E-mail of the demo account."), QStringLiteral("EMAIL")},
            {QStringLiteral("demo-password"), QStringLiteral("Password of the demo account."), QStringLiteral("TEXT")},
            {QStringLiteral("demo-vacation"), QStringLiteral("Start the demo governor in vacation mode.")},
            {QStringLiteral("attack"),
             QStringLiteral("A hostile fleet reaches the demo's home planet after SECONDS; repeatable."),
             QStringLiteral("SECONDS")},
            {QStringLiteral("season-ends"),
             QStringLiteral("The main universe's season ends after SECONDS (to see a season end)."),
             QStringLiteral("SECONDS")},
            {QStringLiteral("spy"), QStringLiteral("Espionage probes reach the demo's home planet after SECONDS; repeatable."),
             QStringLiteral("SECONDS")},
            {QStringLiteral("armada"), QStringLiteral("A pirate armada reaches the demo's universe after SECONDS."),
             QStringLiteral("SECONDS")},
            {QStringLiteral("web"),
             QStringLiteral("Serve the browser build's files from DIR under /spielen/."), QStringLiteral("DIR")},
            {QStringLiteral("decision"),
             QStringLiteral("An expedition of the demo governor waits for a decision due in SECONDS; repeatable."),
             QStringLiteral("SECONDS")},
        });
        p.addHelpOption();
    }
};

// Appends the values to out in the order given and stops at the first bad one, with the reason in
// error; those before it stay in out. An empty list passes, which is how an option that was not
// given gets through.
bool read_seconds(const QStringList& values, std::vector<double>& out, QString& error, const char* name)
{
    for (const QString& v : values) {
        bool ok = false;
        const double seconds = v.toDouble(&ok);
        // Both ends are allowed: 1 and 604800 (seven days) pass, 0.5 and 604801 do not.
        if (!ok || seconds < 1 || seconds > 7 * 86400) {
            error = QStringLiteral("--%1 needs seconds between 1 and 604800, got \"%2\"").arg(QLatin1String(name), v);
            return false;
        }
        out.push_back(seconds);
    }
    return true;
}

} // namespace

ServerOptions parse_server_options(const QStringList& arguments)
{
    ServerOptions o;
    Parser parser;
    // Unlike process(), parse() neither exits nor prints, so unknown options and missing values
    // come back as text for the caller to show.
    if (!parser.p.parse(arguments)) {
        o.error = parser.p.errorText();
        return o;
    }
    QCommandLineParser& p = parser.p;
    // addHelpOption also lists --help-all; this server has no Qt options of
    // its own to add, so it prints the same help.
    o.help = p.isSet(QStringLiteral("help")) || p.isSet(QStringLiteral("help-all"));
    if (p.isSet(QStringLiteral("port"))) {
        bool ok = false;
        const uint port = p.value(QStringLiteral("port")).toUInt(&ok);
        // Checked before the narrowing, since 65536 would turn into 0 and silently pick a free
        // port. A negative number already fails in toUInt.
        if (!ok || port > 65535) {
            o.error = QStringLiteral("--port needs a number from 0 to 65535");
            return o;
        }
        o.port = quint16(port);
    }
    if (p.isSet(QStringLiteral("speed"))) {
        bool ok = false;
        o.speed = p.value(QStringLiteral("speed")).toDouble(&ok);
        // Written as !(speed > 0) so that "nan" is refused too; speed <= 0 would be false for it.
        if (!ok || !(o.speed > 0) || o.speed > 1e6) {
            o.error = QStringLiteral("--speed needs a factor above 0 (at most 1000000)");
            return o;
        }
    }
    if (p.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        o.seed = p.value(QStringLiteral("seed")).toUInt(&ok);
        // Fails for a negative number, a fraction or one too large for an unsigned int.
        if (!ok) {
            o.error = QStringLiteral("--seed needs a whole number");
            return o;
        }
    }
    // Gives the addresses in the order typed, or an empty list without the option.
    o.admins = p.values(QStringLiteral("admin"));
    o.invites = p.values(QStringLiteral("invite"));
    o.demo = p.isSet(QStringLiteral("demo"));
    // Read only when given, since value() would replace the default address with an empty text.
    if (p.isSet(QStringLiteral("demo-email")))
        o.demo_email = p.value(QStringLiteral("demo-email"));
    if (p.isSet(QStringLiteral("demo-password")))
        o.demo_password = p.value(QStringLiteral("demo-password"));
    o.demo_vacation = p.isSet(QStringLiteral("demo-vacation"));
    if (p.isSet(QStringLiteral("web"))) {
        o.web_folder = p.value(QStringLiteral("web"));
        // Refused here with a message, because WebFiles itself would only turn serving off and
        // answer 404.
        if (!QFileInfo(o.web_folder).isDir()) {
            o.error = QStringLiteral("--web needs a folder, \"%1\" is none").arg(o.web_folder);
            return o;
        }
    }
    // The || stops at the first failure, so the error shown is that of the first bad list and
    // later ones are not read.
    if (!read_seconds(p.values(QStringLiteral("attack")), o.attacks, o.error, "attack")
        || !read_seconds(p.values(QStringLiteral("spy")), o.spies, o.error, "spy")
        || !read_seconds(p.values(QStringLiteral("decision")), o.decisions, o.error, "decision"))
        return o;
    if (p.isSet(QStringLiteral("armada"))) {
        std::vector<double> one;
        // A single value goes through the same check as the repeatable ones. When the option is
        // repeated, value() takes the last: --armada 10 --armada 20 gives 20.
        if (!read_seconds({p.value(QStringLiteral("armada"))}, one, o.error, "armada"))
            return o;
        // The list holds exactly one entry here, because the read succeeded with one value.
        o.armada = one.front();
    }
    if (p.isSet(QStringLiteral("season-ends"))) {
        std::vector<double> one;
        if (!read_seconds({p.value(QStringLiteral("season-ends"))}, one, o.error, "season-ends"))
            return o;
        o.season_ends = one.front();
    }
    // Stands last because it needs the other options read. main uses these five only inside its
    // demo block, so without --demo they would be ignored without a word. --season-ends is left
    // out, as it acts on the main universe with or without a demo.
    if (!o.demo && (!o.attacks.empty() || !o.spies.empty() || o.demo_vacation || o.armada > 0 || !o.decisions.empty()))
        o.error = QStringLiteral("--attack, --spy, --armada, --decision and --demo-vacation need --demo");
    return o;
}

QString server_options_help()
{
    // A fresh parser is enough: the help comes from the declared options and needs no parsed
    // arguments.
    Parser parser;
    return parser.p.helpText();
}
