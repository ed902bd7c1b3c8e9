#pragma once
// The German translation table (assets/i18n/de.tsv, "key<TAB>text" per line).
// A key without an entry shows the key itself.

#include <QString>

QString tr_key(const QString& key);
// True when the table has the key (used by tests and tools).
bool tr_has(const QString& key);
