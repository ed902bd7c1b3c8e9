/*
 * Loads the translation table from the Qt resource once, at the first lookup, and answers both
 * functions from it. If the resource cannot be opened, the table stays empty and keys show as
 * themselves.
 */
#include "base/tr.h"

#include <QFile>
#include <QHash>

static const QHash<QString, QString>& table()
{
    static const QHash<QString, QString> t = [] {
        QHash<QString, QString> out;
        QFile f(QStringLiteral(":/assets/i18n/de.tsv"));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        const QString text = QString::fromUtf8(f.readAll());
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            // Skips lines without a tab (-1) and lines with an empty key (0).
            if (tab <= 0)
                continue;
            QString value = line.mid(tab + 1);
            if (value.endsWith(QLatin1Char('\r')))
                value.chop(1);
            out.insert(line.left(tab), value);
        }
        return out;
    }();
    return t;
}

QString tr_key(const QString& key)
{
    auto it = table().constFind(key);
    return it == table().constEnd() ? key : *it;
}

bool tr_has(const QString& key) { return table().contains(key); }
