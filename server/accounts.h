#pragma once
// Accounts, passwords and sessions. Passwords are kept only as salted
// PBKDF2-SHA256 hashes; session tokens are random and kept only as their
// SHA-256, so neither can be read back from memory.

#include "world/outcome.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <map>

namespace standin {

struct Account {
    int id = 0;
    QString email; // trimmed and lower-cased
    QByteArray salt;
    QByteArray hash;
    QSet<QString> push_tokens;
};

class Accounts {
public:
    static constexpr int DEFAULT_ITERATIONS = 100000;
    static constexpr int MIN_PASSWORD = 8;
    explicit Accounts(int iterations = DEFAULT_ITERATIONS);

    Outcome register_account(const QString& email, const QString& password, int* account_id);
    Outcome login(const QString& email, const QString& password, int* account_id);

    // A new random session token for the account.
    QString issue_token(int account_id);
    // 0 when the token is unknown.
    int account_for_token(const QString& token) const;
    void revoke(const QString& token);

    const Account* account(int id) const;
    const Account* find_email(const QString& email) const;

    // Admins are named by e-mail, so an address may be named before it registers.
    void add_admin(const QString& email);
    bool is_admin(int account_id) const;

    void add_push_token(int account_id, const QString& token);
    void remove_push_token(int account_id, const QString& token);

    static QString normalized(const QString& email);

private:
    QByteArray _derive(const QString& password, const QByteArray& salt) const;

    int _iterations;
    std::map<int, Account> _accounts;
    QHash<QString, int> _by_email;
    QHash<QByteArray, int> _sessions; // SHA-256 of the token -> account
    QSet<QString> _admins;
    int _next = 1;
};

} // namespace standin
