/*
 * Registers accounts, checks passwords and maps session tokens to account ids, all in memory. An
 * address is normalized before it is stored or looked up, and _by_email leads from it to the id
 * under which _accounts holds the record. After a successful register_account or login the caller
 * hands the id to issue_token, and later requests find the account through account_for_token. Id 0
 * means no account, which works because _next starts at 1.
 */
#include "accounts.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace standin {

namespace {

QByteArray random_bytes(int n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    // Salts and tokens must be unpredictable, so the bytes come from the operating system's
    // generator and not from a seeded one.
    QRandomGenerator* rng = QRandomGenerator::system();
    for (int i = 0; i < n; ++i)
        bytes[i] = char(rng->bounded(256));
    return bytes;
}

// One unsalted hash is used here, unlike for passwords, because a token is 32 random bytes and not
// something a person chose.
QByteArray token_key(const QString& token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

// Compares without stopping at the first difference.
bool same_bytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

Refusal refuse(int status, const char* message) { return {status, QString::fromUtf8(message)}; }

// An upper bound so one request cannot make the key derivation hash megabytes.
constexpr int MAX_PASSWORD = 1024;

} // namespace

Accounts::Accounts(int iterations) : _iterations(iterations) {}

QString Accounts::normalized(const QString& email) { return email.trimmed().toLower(); }

QByteArray Accounts::_derive(const QString& password, const QByteArray& salt) const
{
    // Registration and login must run with the same iteration count, or a stored hash no longer
    // matches its password.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, _iterations, 32);
}

Outcome Accounts::register_account(const QString& email_text, const QString& password, int* account_id)
{
    const QString email = normalized(email_text);
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    if (email.size() > 254 || at <= 0 || email.indexOf(QLatin1Char('.'), at) < 0 || email.contains(QLatin1Char(' ')))
        return refuse(400, "Bitte eine gültige E-Mail-Adresse eingeben.");
    if (password.size() < MIN_PASSWORD)
        return refuse(400, "Das Passwort braucht mindestens 8 Zeichen.");
    if (password.size() > MAX_PASSWORD)
        return refuse(400, "Das Passwort ist zu lang.");
    if (_by_email.contains(email))
        return refuse(409, "Diese E-Mail-Adresse ist bereits registriert.");
    Account a;
    a.id = _next++;
    a.email = email;
    a.salt = random_bytes(16);
    a.hash = _derive(password, a.salt);
    _by_email.insert(email, a.id);
    _accounts[a.id] = a;
    if (account_id)
        *account_id = a.id;
    return std::nullopt;
}

Outcome Accounts::login(const QString& email_text, const QString& password, int* account_id)
{
    // An unknown address and a wrong password get the same refusal, so this answer does not tell
    // them apart.
    static const Refusal wrong = refuse(403, "E-Mail oder Passwort ist falsch.");
    if (password.size() > MAX_PASSWORD)
        return wrong;
    const Account* a = find_email(email_text);
    // An unknown address costs as much time as a known one.
    static const QByteArray dummy_salt = random_bytes(16);
    const QByteArray hash = _derive(password, a ? a->salt : dummy_salt);
    if (!a || !same_bytes(hash, a->hash))
        return wrong;
    if (account_id)
        *account_id = a->id;
    return std::nullopt;
}

QString Accounts::issue_token(int account_id)
{
    // 32 bytes become 64 hex characters.
    const QString token = QString::fromLatin1(random_bytes(32).toHex());
    _sessions.insert(token_key(token), account_id);
    return token;
}

int Accounts::account_for_token(const QString& token) const
{
    if (token.isEmpty())
        return 0;
    return _sessions.value(token_key(token), 0);
}

void Accounts::revoke(const QString& token) { _sessions.remove(token_key(token)); }

const Account* Accounts::account(int id) const
{
    // Map nodes stay in place, so the returned pointer survives later registrations.
    auto it = _accounts.find(id);
    return it == _accounts.end() ? nullptr : &it->second;
}

const Account* Accounts::find_email(const QString& email) const
{
    const int id = _by_email.value(normalized(email), 0);
    return id ? account(id) : nullptr;
}

void Accounts::add_admin(const QString& email) { _admins.insert(normalized(email)); }

bool Accounts::is_admin(int account_id) const
{
    const Account* a = account(account_id);
    return a && _admins.contains(a->email);
}

void Accounts::add_push_token(int account_id, const QString& token)
{
    auto it = _accounts.find(account_id);
    if (it != _accounts.end())
        it->second.push_tokens.insert(token);
}

void Accounts::remove_push_token(int account_id, const QString& token)
{
    auto it = _accounts.find(account_id);
    if (it != _accounts.end())
        it->second.push_tokens.remove(token);
}

} // namespace standin
